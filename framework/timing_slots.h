// The eight timing slots of a frame, always opened in this order. The pass timer
// measures them, so the list lives with the diagnostics.
#pragma once

#include "diagnostics/slots.h"

namespace fx {

using diag::kSlotCount;
using diag::Slot;

inline const char* SlotName(Slot s) {
    static const char* const kNames[kSlotCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
    return kNames[static_cast<int>(s)];
}

}  // namespace fx
