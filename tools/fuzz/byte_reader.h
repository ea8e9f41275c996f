// Turns the fuzzer's bytes into the values a host call is made of. Every read
// succeeds: past the end it yields zeros, so any byte string is a session.
//
// Values come from small tables of the interesting cases (zero, one, the
// limits, NaN, infinities, sizes just past what a driver accepts) as often as
// from raw bits, so that short inputs reach the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return pos_ >= size_; }

    uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }

    // A parameter, element or input index: mostly small (in and just past the
    // plug-in's lists), sometimes any 32-bit value.
    uint32_t Index() {
        const uint8_t b = U8();
        if (b < 224) return b % 48;
        switch (b % 4) {
            case 0: return 0xFFFFFFFFu;
            case 1: return 0x80000000u;
            case 2: return 0x7FFFFFFFu;
            default: return U32();
        }
    }

    // A float as a host might send it, including every non-finite kind.
    float Float() {
        static const float kSpecial[] = {
            0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1e-30f, 1e30f, -1e30f,
            std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
            -std::numeric_limits<float>::quiet_NaN(), 4096.0f, 16777217.0f,
        };
        constexpr size_t kCount = sizeof kSpecial / sizeof kSpecial[0];
        const uint8_t b = U8();
        if (b < 128) return static_cast<float>(b) / 127.0f;  // the usual 0..1 range
        if (b < 128 + kCount) return kSpecial[b - 128];
        if (b < 200) return static_cast<float>(b - 128 - static_cast<int>(kCount));  // small whole numbers (options)
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // A dimension of a viewport or texture description: mostly a frame-sized
    // value (0..64), else a value no driver accepts or one that turns negative
    // as a signed int. Never a size a driver would really allocate above 64.
    uint32_t Dimension() {
        static const uint32_t kSpecial[] = {0, 16384, 16385, 65536, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1};
        const uint8_t b = U8();
        if (b < 216) return b % 65;
        return kSpecial[b % 8];
    }

    // A viewport origin: usually 0, sometimes anything.
    uint32_t Origin() {
        const uint8_t b = U8();
        if (b < 192) return 0;
        if (b < 240) return b % 64;
        return U32();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
