// Little- and big-endian loads and stores of unsigned integers at a byte pointer, and appends of them
// to a byte container. Files keep their own byte order whatever the host's, so every place that reads
// or writes a multi-byte field goes through these.
#pragma once

#include <cstdint>

namespace qel {

inline uint16_t loadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t loadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t loadLe64(const uint8_t* p) {
    return uint64_t(loadLe32(p)) | uint64_t(loadLe32(p + 4)) << 32;
}
inline uint16_t loadBe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t loadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint64_t loadBe64(const uint8_t* p) {
    return uint64_t(loadBe32(p)) << 32 | loadBe32(p + 4);
}

inline void storeLe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline void storeLe32(uint8_t* p, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>(value >> (8 * k));
}
inline void storeBe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}
inline void storeBe32(uint8_t* p, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}
inline void storeBe64(uint8_t* p, uint64_t value) {
    storeBe32(p, static_cast<uint32_t>(value >> 32));
    storeBe32(p + 4, static_cast<uint32_t>(value));
}

// Appends to any container of bytes with push_back (std::string, std::vector<uint8_t>, ...).
template <typename Bytes>
void appendLe16(Bytes& out, uint16_t value) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>(value >> 8));
}
template <typename Bytes>
void appendLe32(Bytes& out, uint32_t value) {
    appendLe16(out, static_cast<uint16_t>(value));
    appendLe16(out, static_cast<uint16_t>(value >> 16));
}
template <typename Bytes>
void appendBe16(Bytes& out, uint16_t value) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(value >> 8));
    out.push_back(static_cast<Byte>(value & 0xFF));
}
template <typename Bytes>
void appendBe32(Bytes& out, uint32_t value) {
    appendBe16(out, static_cast<uint16_t>(value >> 16));
    appendBe16(out, static_cast<uint16_t>(value));
}

} // namespace qel
