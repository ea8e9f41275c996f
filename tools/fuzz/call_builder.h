// The input of one host call, built from the fuzzer's bytes: an index, a float,
// or a pointer to a struct with fuzzed fields (or null). Structs live in heap
// blocks of exactly their size, so a plug-in that reads or writes past one
// trips AddressSanitizer at that very call.
//
// Frames (code 17) are not built here: they need GL objects (host_frame.h).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "host/ffgl_abi.h"

namespace fuzz {

// Heap blocks of exact sizes, freed together after the call.
class Arena {
public:
    template <typename T>
    T* New() {
        blocks_.emplace_back(new uint8_t[sizeof(T)]);
        return new (blocks_.back().get()) T{};
    }
    uint8_t* Bytes(size_t n) {
        blocks_.emplace_back(new uint8_t[n == 0 ? 1 : n]);
        return blocks_.back().get();
    }
    void Clear() { blocks_.clear(); }

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

// Bytes written after a host string buffer's last writable character: a
// plug-in that writes more than maxToWrite overwrites them.
constexpr uint32_t kGuardBytes = 16;
constexpr uint8_t kGuardByte = 0xA5;

// What the answer check needs to know about the input after the call.
struct CallInput {
    ffgl::FFMixed value = ffgl::MixedUInt(0);
    bool pointerNull = false;    // a pointer code was handed null
    uint32_t index = 0;          // the index the call names (direct or in its struct)
    uint32_t element = 0;        // element / separator / extension number
    float floatValue = 0.0f;     // code 8's value
    // Codes 50/51: the host's buffer and its guard.
    char* stringBuffer = nullptr;
    uint32_t maxToWrite = 0;
    // Code 41: the struct the plug-in fills.
    ffgl::GetRangeStruct* range = nullptr;
    // Code 46: the events buffer's capacity (0 = count query).
    ffgl::GetParamEventsStruct* events = nullptr;
    uint32_t eventCapacity = 0;
    std::string text;  // the arguments, for the call log
};

// Builds the input of `code` (any code but 17, which host_frame.h builds).
// `lastTime` carries code 20's previous value so time can run, stall and jump.
CallInput BuildInput(uint32_t code, ByteReader& bytes, Arena& arena, double& lastTime);

// Whether a guard written by BuildInput is intact.
bool GuardIntact(const CallInput& input);

}  // namespace fuzz
