// Every piece of framework GLSL compiles and links under GLSL 410 core, in the
// combinations the framework builds: the library piece by piece on what stands
// before it, and each wrapper for every switch combination with only the
// parameters that combination declares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/shader_assembly.h"
#include "host/kit_text.h"
#include "host/kit_shaders.h"
#include "shaders/common_library.h"
#include "shaders/safe_math.h"
#include "tests/core/shader_probe.h"
#include "tests/support/gl_test_context.h"

namespace {

// A small effect in the shape every effect has: its own main reading i_uv, and
// the pre and state functions, using a few library calls of each kind.
const char* const kTinyEffect = R"GLSL(
vec4 fxPre(vec2 uv) { return vec4(fbm3(vec3(toP(uv) * 3.0, time)), pow(uv.x, 2.0), fieldGrad(uv, 1)); }
vec4 fxState(vec2 uv) { return stateAt(uv) * 0.9 + vec4(normalize(bodyVelP(uv)), 0.0, 1.0); }
void main()
{
    vec2 uv = i_uv / maxUV;
    vec3 col = grad4(luma(srcRGB(uv)), hex(0x101010), vec3(0.2), vec3(0.7), vec3(1.0));
    fragColor = safePM(vol3DPM(outPM(col * Amount, maskAt(uv)), uv, 0.5));
}
)GLSL";

class ShaderCompile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(testsupport::MakeGlTestContextCurrent(&why)) << why;
    }

    static void ExpectLinks(const std::string& fragmentText)
    {
        shadertest::LinkedProgram program = shadertest::LinkWithKitVertexShader(fragmentText);
        EXPECT_NE(program.id, 0u) << program.log;
        shadertest::DeleteProgram(program);
    }
};

TEST_F(ShaderCompile, SafeMathGroupStandsOnTheKitPreambleAlone)
{
    ExpectLinks(std::string(host::kKitFragmentPreamble) + fx::shaders::kSafeMath +
                "void main() { fragColor = vec4(fxSmoothstep(0.0, 1.0, i_uv), fxPow(1.0, 2.0), 1.0); }\n");
}

TEST_F(ShaderCompile, EachLibraryPieceCompilesOnThePiecesBeforeIt)
{
    const std::string declarations = host::ParameterDeclarations(shadertest::FrameworkParameterNames(true, false));
    std::string library;
    for (const fx::shaders::LibraryPiece& piece : fx::shaders::kLibraryPieces) {
        SCOPED_TRACE(piece.name);
        library += piece.text;
        ExpectLinks(host::CompleteFragmentText(
            declarations, fx::shaders::kSafeMath + fx::SafeMathRewrite(library) +
                              "void main() { fragColor = vec4(maxUV, fieldTexel); }\n"));
    }
}

TEST_F(ShaderCompile, MainProgramLinksForEverySwitchCombination)
{
    for (int bits = 0; bits < 8; ++bits) {
        const fx::ShaderSwitches s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        SCOPED_TRACE("generic inertia " + std::to_string(s.genericInertia) + ", make 3D " +
                     std::to_string(s.make3D) + ", motion reveal " + std::to_string(s.motionReveal));
        // The effect's parameter, then only what the framework would append.
        std::vector<std::string> names{"Amount"};
        for (const std::string& name : shadertest::FrameworkParameterNames(s.motionReveal, s.make3D))
            names.push_back(name);
        ExpectLinks(host::CompleteFragmentText(host::ParameterDeclarations(names), fx::AssembleMainText(kTinyEffect, s)));
    }
}

TEST_F(ShaderCompile, PreAndStateProgramsLink)
{
    std::vector<std::string> names{"Amount"};
    for (const std::string& name : shadertest::FrameworkParameterNames(true, false)) names.push_back(name);
    const std::string declarations = host::ParameterDeclarations(names);
    {
        SCOPED_TRACE("pre");
        ExpectLinks(host::CompleteFragmentText(declarations, fx::AssemblePreText(kTinyEffect)));
    }
    {
        SCOPED_TRACE("state");
        ExpectLinks(host::CompleteFragmentText(declarations, fx::AssembleStateText(kTinyEffect)));
    }
}

}  // namespace
