// The answers the FFGL 2.x interface allows for each function code, given the
// input the host sent and whether the instance it named is alive.
//
// The rules are the interface's, made exact where the input settles the
// answer: an instance call naming no live instance fails; an index past the
// parameter list fails; a pointer answer is a nul-terminated string or the
// failure pointer; a plug-in writes no more than a host's buffer holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/call_builder.h"
#include "host/ffgl_abi.h"

namespace fuzz {

// What the plug-in said about itself when the session started; answers later
// in the session must agree with it.
struct PluginFacts {
    uint32_t paramCount = 0;
    std::vector<uint32_t> types;          // code 15 per parameter
    std::vector<uint32_t> elementCounts;  // code 31 per parameter
};

// Codes answered without an instance.
bool IsGlobalCode(uint32_t code);

// Empty when `result` is an answer the interface allows for this call;
// otherwise what is wrong with it.
std::string CheckAnswer(uint32_t code, const CallInput& input, ffgl::FFMixed result, bool instanceLive,
                        const PluginFacts& facts);

// The same for code 17: `hasInput` when the frame names at least one input
// texture struct.
std::string CheckProcessAnswer(ffgl::FFMixed result, bool instanceLive, bool hasInput);

}  // namespace fuzz
