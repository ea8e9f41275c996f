/*
 * Each slot moves Free, Writing, Ready, Reading and back to Free under one mutex. Every change
 * that could let the other side go on is followed by notify_all on the one condition variable.
 * Sequence numbers are given when a write ends, so Ready frames are ordered by when they were
 * finished. Close sets a flag that both sides check after every wake.
 */
#include "live/frame_ring.h"

#include <chrono>

namespace live {

// Asking for fewer than 3 slots gives 3; for example, slots 1 makes a ring of 3.
FrameRing::FrameRing(int slots, size_t reserve_bytes) : slots_(static_cast<size_t>(slots < 3 ? 3 : slots)) {
    for (Slot& s : slots_) s.frame.rgba.reserve(reserve_bytes);
}

Frame* FrameRing::BeginWrite(bool lock_step, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (closed_) return nullptr;
        Slot* free = nullptr;
        Slot* oldest_ready = nullptr;
        for (Slot& s : slots_) {
            if (s.state == State::kFree && free == nullptr) free = &s;
            if (s.state == State::kReady && (oldest_ready == nullptr || s.frame.sequence < oldest_ready->frame.sequence))
                oldest_ready = &s;
        }
        // Live: an unread frame that has a newer one behind it is stale anyway.
        Slot* chosen = free != nullptr ? free : lock_step ? nullptr : oldest_ready;
        if (chosen != nullptr) {
            chosen->state = State::kWriting;
            return &chosen->frame;
        }
        // A wake before the deadline scans the slots again, which also covers spurious wakes.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return nullptr;
    }
}

void FrameRing::EndWrite(Frame* frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Slot& s : slots_)
            if (&s.frame == frame) {
                // For example, a slot taken first but finished second gets the higher number.
                s.frame.sequence = next_sequence_++;
                s.state = State::kReady;
            }
    }
    changed_.notify_all();
}

const Frame* FrameRing::Acquire(long after, bool lock_step, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (closed_) return nullptr;
        Slot* chosen = nullptr;
        for (Slot& s : slots_) {
            if (s.state != State::kReady || s.frame.sequence <= after) continue;
            // For example, with after 4 and frames 5 and 6 Ready, lock-step takes 5 and live takes
            // 6.
            if (lock_step ? s.frame.sequence == after + 1 : chosen == nullptr || s.frame.sequence > chosen->frame.sequence)
                chosen = &s;
        }
        if (chosen != nullptr) {
            // Frames older than the one taken will never be shown.
            for (Slot& s : slots_)
                if (s.state == State::kReady && s.frame.sequence < chosen->frame.sequence) s.state = State::kFree;
            chosen->state = State::kReading;
            // Unlocked before notifying, so a woken writer does not block on a mutex that is still
            // held.
            lock.unlock();
            changed_.notify_all();
            return &chosen->frame;
        }
        // Live never waits; null tells the caller to keep the frame it already has.
        if (!lock_step) return nullptr;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return nullptr;
    }
}

void FrameRing::Release(const Frame* frame) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Slot& s : slots_)
            if (&s.frame == frame) s.state = State::kFree;
    }
    // This wakes a lock-step writer in BeginWrite that is waiting for the slot just freed.
    changed_.notify_all();
}

void FrameRing::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

}  // namespace live
