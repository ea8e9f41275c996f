// Nacrel: the performer turned into flowing, mirror-like liquid metal. Everything
// that makes it this effect is data handed to FXBase in the constructor.
#pragma once

#include <string>

#include "framework/fx_base.h"

namespace nacrel {

class Nacrel : public fx::FXBase {
public:
    Nacrel();
    ~Nacrel() override;
};

// The effect's fragment source: palette table, heights, rim tube, warp, pre pass, main.
const std::string& LookSource();

}  // namespace nacrel
