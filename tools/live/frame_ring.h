// A small ring of input frames between the thread that decodes (or draws)
// them and the render loop that uploads them.
//
// The slots' buffers are reserved up front for the largest frame expected,
// so once frames flow nothing is allocated on either side. The render loop
// never waits in the live mode: it takes the newest finished frame, or keeps
// the one it has (a slow source repeats frames); a fast source overwrites the
// oldest unread frame (it drops frames). In lock-step mode (unattended runs,
// where every frame must be the same on every run) the writer waits for room
// and the reader for the next frame in order, with a time limit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace live {

struct Frame {
    std::vector<uint8_t> rgba;  // premultiplied RGBA8, bottom-up rows
    int width = 0, height = 0;
    long sequence = -1;         // 0, 1, 2... in the order written
};

class FrameRing {
public:
    // `slots` of at least 3 (one being written, one being read, one ready).
    FrameRing(int slots, size_t reserve_bytes);

    // ------------------------------------------------ writer (one thread)
    // A slot to fill, or null when `lock_step` and no room came within
    // `timeout_ms` or the ring was closed.
    Frame* BeginWrite(bool lock_step, int timeout_ms);
    // Publishes the slot as the newest frame.
    void EndWrite(Frame* frame);

    // ------------------------------------------------ reader (one thread)
    // Live: the newest finished frame after `after` (a sequence number), or
    // null when there is none newer. Lock-step: the frame numbered after+1,
    // waiting up to `timeout_ms` for it (null when it did not come).
    const Frame* Acquire(long after, bool lock_step, int timeout_ms);
    // Gives the slot back once uploaded.
    void Release(const Frame* frame);

    // Wakes and refuses both sides for good (shutting down).
    void Close();

private:
    enum class State { kFree, kWriting, kReady, kReading };
    struct Slot {
        Frame frame;
        State state = State::kFree;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    long next_sequence_ = 0;
    bool closed_ = false;
};

}  // namespace live
