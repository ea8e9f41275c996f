// A PNG file of a few dozen bytes whose header claims a huge picture, its
// data cut short: what a reader must refuse before allocating anything.
#pragma once

#include <cstdint>
#include <string>

namespace test_files {

inline std::string LyingPng(uint32_t side) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const std::string& body) {  // libpng checks the CRCs of critical chunks
        uint32_t crc = 0xffffffffu;
        for (unsigned char c : body) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return be32(uint32_t(body.size() - 4)) + body + be32(~crc);
    };
    const std::string ihdr = "IHDR" + be32(side) + be32(side) + std::string{8, 6, 0, 0, 0};
    const std::string idat = "IDAT" + std::string("\x78\x9c\x63\x60", 4);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk(idat);
}

}  // namespace test_files
