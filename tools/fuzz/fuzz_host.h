// The fuzzed host: plays one byte string as a session of FFGL host calls into
// the real plug-in, in a real EGL context, and stops the process at the first
// call that breaks a rule.
//
// The context, the second ("foreign") context and the loaded plug-in are made
// once per process and kept across inputs (libFuzzer plays many inputs in one
// process). Each input is self-contained: it ends with every instance it made
// de-instantiated, the plug-in de-initialised and the host's own objects
// deleted, and the context's GL object counts back where the process started.
//
// A session is a list of calls. Each call is a code byte, an instance byte and
// the code's input (call_builder.h, host_frame.h). Instance bytes name one of
// three instance slots, null, a stale instance (de-instantiated earlier), a
// pointer the plug-in never made, or the failure pointer.
//
// After every call: the context-state contract holds and the answer is one the
// interface allows (answer_check.h). A sound frame (host_frame.h) on a live
// instance must succeed and leave valid premultiplied colour, read from a float
// target. AddressSanitizer and UBSan watch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Call bytes, as the session reads them (seed_main.cpp writes sessions).
constexpr uint8_t kCodeTableSize = 64;
constexpr uint8_t kCodeFrame = 52;      // 52..59: code 17, the common call
constexpr uint8_t kCodeRaw = 62;        // next four bytes are the code
constexpr uint8_t kCodePastTable = 63;  // 52 + next byte
enum InstanceByte : uint8_t {
    kSlot0 = 0,
    kSlot1 = 1,
    kSlot2 = 2,
    kNullInstance = 3,
    kStaleInstance = 4,
    kForeignInstance = 5,
    kFailInstance = 6,
};
constexpr int kMaxInstances = 3;
// Frames are the slow calls on a software renderer: an input plays at most
// this many, so every input stays in the fuzzer's time budget.
constexpr int kMaxFramesPerInput = 8;

// Sets up on first use; aborts with a message when no context or plug-in.
void RunSession(const uint8_t* data, size_t size);

// Calls made so far in this process, and frames among them.
uint64_t CallsMade();
uint64_t FramesMade();

}  // namespace fuzz
