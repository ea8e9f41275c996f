// Nacrel: the performer turned into flowing, mirror-like liquid metal. Everything
// that makes it this effect is data handed to FXBase in the constructor.
#pragma once

#include <string>

#include "framework/fx_base.h"

namespace nacrel {

// The effect's fragment source: palette table, heights, rim tube, warp, pre pass, main.
const std::string& LookSource();

class Nacrel : public fx::FXBase {
public:
    // `look` is the fragment source; tests hand in variants of LookSource().
    explicit Nacrel(const std::string& look = LookSource());
    ~Nacrel() override;
};

}  // namespace nacrel
