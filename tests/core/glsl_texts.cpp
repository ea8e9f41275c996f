// Writes the text of every GLSL stage the plug-in can compile into a directory,
// one file per stage (.vert / .frag), for the reference front end to check
// (tests/core/glslang_check.cmake). The texts come from where the plug-in takes
// them: the effect's assembled and kit-completed programs, the field, memory,
// blit and debris texts. Beside Nacrel, small effects on the framework cover the
// wrapper switches Nacrel does not use (generic inertia, 2D-to-3D, no motion
// reveal) and the state and history programs.
#include <cstdio>
#include <fstream>
#include <string>

#include "debris/debris_materials.h"
#include "debris/debris_sources.h"
#include "effect/nacrel.h"
#include "fields/inertia_pass_glsl.h"
#include "fields/mask_pass_glsl.h"
#include "fields/motion_pass_glsl.h"
#include "fields/physics_pass_glsl.h"
#include "fields/reveal_pass_glsl.h"
#include "fields/smoothing_pass_glsl.h"
#include "fields/stabilisation_pass_glsl.h"
#include "framework/fx_base.h"
#include "gpu/pass_shaders.h"
#include "host/kit_shaders.h"
#include "host/kit_text.h"

namespace {

// An effect with one of each switch: `inertiaAware` names bodyVel (no generic
// inertia), `make3D` asks for the relief, `ownMotion` declares Motion_Sens (no
// motion block, so no reveal). Pre, state and history on, so that those programs
// exist too.
class SwitchEffect : public fx::FXBase {
public:
    SwitchEffect(bool inertiaAware, bool make3D, bool ownMotion) {
        AddRange("Amount", 0.0f, 1.0f, 0.5f);
        if (ownMotion) AddRange("Motion_Sens", 0.0f, 1.0f, 0.3f);
        EnablePre(0.5f, 1036800.0);
        EnableState(1.0f, 2);
        EnableHistory(2, 0.5f, 0.1f);
        const std::string use = inertiaAware ? "bodyVelP(uv)" : "vec2(0.0)";
        FinishSetup("vec4 fxPre(vec2 uv) { return vec4(fbm3(vec3(toP(uv) * 3.0, time)), fieldGrad(uv, 1), 1.0); }\n"
                    "vec4 fxState(vec2 uv) { return stateAt(uv) * 0.9 + vec4(" + use + ", 0.0, 1.0); }\n"
                    "void main()\n{\n    vec2 uv = i_uv / maxUV;\n"
                    "    vec3 col = grad4(luma(srcRGB(uv)), hex(0x101010), vec3(0.2), vec3(0.7), vec3(1.0));\n"
                    "    col += echoAt(1, uv).rgb * 0.1 + preAt(uv).rgb * 0.1 + stateAt(uv).rgb * 0.1;\n"
                    "    fragColor = safePM(vol3DPM(outPM(col * Amount, maskAt(uv)), uv, 0.5));\n}\n",
                    make3D ? 1 : 0, 2, 0);
    }
};

bool Write(const std::string& dir, const std::string& name, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
    if (!out) std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    return static_cast<bool>(out);
}

// The main, pre and state programs of an effect as the plug-in completes them.
bool WriteEffect(const std::string& dir, const std::string& name, const fx::FXBase& effect) {
    const std::string declarations = effect.ParameterDeclarations();
    bool ok = Write(dir, "main_" + name + ".frag", host::CompleteFragmentText(declarations, effect.FragmentShader()));
    const fx::FrameworkSetup& setup = effect.Setup();
    if (setup.pre.on) ok &= Write(dir, "pre_" + name + ".frag", host::CompleteFragmentText(declarations, setup.preText));
    if (setup.pre.fieldStage) {
        ok &= Write(dir, "pre_field_" + name + ".frag", host::CompleteFragmentText(declarations, setup.preFieldText));
    }
    if (setup.state.on) {
        ok &= Write(dir, "state_" + name + ".frag", host::CompleteFragmentText(declarations, setup.stateText));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteEffect(dir, "nacrel", nacrel::Nacrel());
    for (int bits = 0; bits < 8; ++bits) {
        const bool inertiaAware = bits & 1, make3D = bits & 2, ownMotion = bits & 4;
        const std::string name = std::string("inertia") + (inertiaAware ? "_own" : "_generic") +
                                 (make3D ? "_3d" : "_2d") + (ownMotion ? "_own_motion" : "_reveal");
        ok &= WriteEffect(dir, name, SwitchEffect(inertiaAware, make3D, ownMotion));
    }
    const struct {
        const char* name;
        std::string text;
    } stages[] = {
        {"kit.vert", host::kKitVertexShader},
        {"full_screen.vert", fx::kFullScreenVertex},
        {"blit.frag", fx::kBlitFragment},
        {"echo.frag", fx::kEchoCopyFragment},
        {"stabilisation.frag", fx::kStabilisationFragment},
        {"mask.frag", fx::MaskFragment()},
        {"blur.frag", fx::kBlurFragment},
        {"smoothing.frag", fx::kMaskSmoothingFragment},
        {"motion.frag", fx::MotionFragment()},
        {"reveal.frag", fx::kRevealFragment},
        {"physics.frag", fx::kPhysicsFragment},
        {"inertia.frag", fx::kInertiaFS},
    };
    for (const auto& s : stages) ok &= Write(dir, s.name, s.text);
    const fx::DebrisSources debris = fx::DebrisSources::Standard();
    ok &= Write(dir, "debris_simulation.frag", debris.simulation);
    ok &= Write(dir, "debris_atlas.frag", debris.atlas);
    ok &= Write(dir, "debris_drawing.frag", debris.drawing);
    for (int row = 0; row < fx::kDebrisMaterialCount; ++row) {
        ok &= Write(dir, "debris_drawing_material" + std::to_string(row) + ".frag",
                    fx::DebrisDrawingForMaterial(debris.drawing, fx::kDebrisMaterials[row]));
    }
    ok &= Write(dir, "debris_drawing_tiles.vert", debris.listedTiles);
    ok &= Write(dir, "debris_bare.frag", debris.bare);
    ok &= Write(dir, "debris_bare_tiles.vert", debris.bareTiles);
    ok &= Write(dir, "debris_reach.frag", debris.reach);
    ok &= Write(dir, "debris_tiles.frag", debris.tileLists);
    return ok ? 0 : 1;
}
