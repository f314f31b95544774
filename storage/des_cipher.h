// DES (FIPS 46-3) on 8-byte blocks in electronic-codebook mode, the cipher of password-protected
// document bodies. Keys and blocks are bytes, most significant bit first, as the standard writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {

class DesCipher {
public:
    // Builds the 16 round keys; the lowest bit of each key byte (its parity bit) is not used.
    void setKey(const uint8_t key[8]);

    void encryptBlock(const uint8_t in[8], uint8_t out[8]) const;
    void decryptBlock(const uint8_t in[8], uint8_t out[8]) const;

    // Overwrites the round keys, so that nothing of the key stays in memory after use.
    void clear();

    // The whole 8-byte blocks of n bytes, in place; a shorter rest is left as it is.
    void encryptBlocks(uint8_t* data, std::size_t n) const;
    void decryptBlocks(uint8_t* data, std::size_t n) const;

private:
    uint64_t cryptBlock(uint64_t block, bool decrypt) const;

    std::array<uint64_t, 16> m_roundKeys{}; // 48 bits each
};

} // namespace qel
