#include "effect/nacrel.h"

#include "debris/debris_materials.h"

#include "effect/nacrel_look.h"
#include "effect/palettes.h"
#include "effect/presets.h"

namespace nacrel {

const std::string& LookSource() {
    static const std::string source =
        PaletteGlsl() + PresetGlsl() + kLookHeights + kLookRimTube + kLookWarp + kLookMain;
    return source;
}

Nacrel::Nacrel(const std::string& look) {
    std::vector<std::string> presets;
    for (const Preset& p : kPresets) presets.emplace_back(p.name);
    AddOption("Preset", presets, 0);
    std::vector<std::string> palettes;
    for (const Palette& p : kPalettes) palettes.emplace_back(p.name);
    AddOption("Palette", palettes, 0);
    AddRange("Liquid", 0.0f, 1.0f, 0.4f);
    AddRange("Relief", 0.0f, 1.0f, 0.7f);
    AddRange("Bands", 1.0f, 30.0f, 2.5f);
    AddRange("Smooth", 0.0f, 1.0f, 0.6f);
    AddRange("Flow", 0.0f, 3.0f, 0.3f);
    AddRange("Contrast", 0.0f, 1.0f, 0.25f);
    AddRange("Detail", 0.0f, 1.0f, 0.9f);
    AddRange("Exposure", 0.2f, 1.5f, 0.7f);
    AddRange("Rim_3D", 0.0f, 1.0f, 0.0f);
    AddRange("Volume_3D", 0.0f, 1.0f, 0.0f);

    EnablePre(0.5f, 1036800.0);
    // The smooth height and the differences of its slope, per field texel and 5
    // beyond each edge, as far as a difference of the clamped field is not 0.
    EnablePreField(1, 5);

    constexpr int kMake3D = 0;
    constexpr int kOwnDebrisMaterial = fx::DebrisMaterialRow("Viscous");
    static_assert(kOwnDebrisMaterial >= 0, "the debris table has no such material");
    constexpr int kScopeKind = 0;          // Person, alpha key
    FinishSetup(look, kMake3D, kOwnDebrisMaterial, kScopeKind);
}

Nacrel::~Nacrel() = default;

}  // namespace nacrel
