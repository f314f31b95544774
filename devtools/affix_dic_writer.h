// The particle dictionary "tossi3.dic" and the ending dictionary "ssikkut3.dic": their readable
// sources (data/spell/particles.txt and endings.txt) and their writers, version 2.0 with a trie or
// the older sorted records.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::spellwriter {

struct ParticleSource {
    std::vector<TextCode> text;
    uint8_t classByte = 0; // the agreement type in bits 0-4
    bool nonStandard = false;
};

struct EndingSource {
    std::vector<TextCode> text;
    uint8_t typeByte = 0;
    uint8_t flags = 0; // kEndingNonStandard, kEndingAfterSubstantive
    int classWord = 0; // 1-based, 0 none
};
struct EndingDicSource {
    std::vector<std::vector<uint8_t>> classRecords; // class items, at most 19 each
    std::vector<std::array<uint8_t, 4>> classWords; // class-record numbers, 1-based
    std::vector<EndingSource> endings;
};

// Reads the sources; false with a message naming the line.
bool readParticleSource(const std::string& path, std::vector<ParticleSource>& out, std::string& error);
bool readEndingSource(const std::string& path, EndingDicSource& out, std::string& error);

// The version "2.0" writes the trie form, any other the older records under that version.
bool writeParticleDic(const std::vector<ParticleSource>& particles, const std::string& path, const std::string& version,
                      std::string& error);
bool writeEndingDic(const EndingDicSource& source, const std::string& path, const std::string& version,
                    std::string& error);

} // namespace qel::spellwriter
