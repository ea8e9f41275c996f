// The eight timing slots of a frame, in the order the frame pipeline runs them.
#pragma once

namespace fx::diag {

enum class Slot : int { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };

inline constexpr int kSlotCount = 8;

}  // namespace fx::diag
