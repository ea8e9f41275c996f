// The eight timing slots of a frame, always opened in this order.
#pragma once

namespace fx {

enum class Slot { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };
constexpr int kSlotCount = 8;

inline const char* SlotName(Slot s) {
    static const char* const kNames[kSlotCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
    return kNames[static_cast<int>(s)];
}

}  // namespace fx
