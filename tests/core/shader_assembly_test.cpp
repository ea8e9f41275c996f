// The assembly as text: which calls the safe-math rewrite touches, how the
// effect source is edited for each program, and the order of the pieces.
#include "framework/shader_assembly.h"
#include "host/kit_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/kit_shaders.h"
#include "shaders/common_library.h"
#include "shaders/pass_wrappers.h"
#include "shaders/safe_math.h"

namespace {

// Counts non-overlapping matches by resuming the search just past each one, so Count("aaa", "aa")
// is 1.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// An input line and the exact text the rewrite must return for it.
struct RewriteCase {
    const char* input;
    const char* expected;
};

TEST(SafeMathRewrite, RenamesCallsOnlyWhereTheNameStandsAloneBeforeAParenthesis)
{
    // The cases show the rule: a name is renamed only when no letter, digit, underscore or dot
    // stands before it and only spaces or tabs stand between it and "(". A newline breaks the
    // match, capitalised names stay, and comments are rewritten too.
    const RewriteCase cases[] = {
        {"pow(a, b)", "fxPow(a, b)"},
        {"x = pow (a, b);", "x = fxPow (a, b);"},
        {"x=pow \t (a,b)", "x=fxPow \t (a,b)"},
        {"a*sqrt(b)+(sqrt(c))", "a*fxSqrt(b)+(fxSqrt(c))"},
        {"smoothstep(e0,e1,x)*normalize(v).x", "fxSmoothstep(e0,e1,x)*fxNormalize(v).x"},
        {"atan(y, x) + atan(t)", "fxAtan(y, x) + fxAtan(t)"},
        {"log2(x)", "fxLog2(x)"},
        {"log(x) + log2(y) + log (z)", "fxLog(x) + fxLog2(y) + fxLog (z)"},
        {"// pow(x) in a comment", "// fxPow(x) in a comment"},
        {"power(a)", "power(a)"},
        {"fxPow(a, b)", "fxPow(a, b)"},
        {"my_pow(a)", "my_pow(a)"},
        {"v.pow(a)", "v.pow(a)"},
        {"x2pow(a)", "x2pow(a)"},
        {"inversesqrt(x)", "inversesqrt(x)"},
        {"sqrtf(x)", "sqrtf(x)"},
        {"Log(x) + Pow(x, y)", "Log(x) + Pow(x, y)"},
        {"pow\n(a, b)", "pow\n(a, b)"},
        {"pow \n(a, b)", "pow \n(a, b)"},
        {"float pow", "float pow"},
        {"pow(pow(a, b), sqrt(c))", "fxPow(fxPow(a, b), fxSqrt(c))"},
    };
    // Nested calls are renamed at every level, so each name is matched independently rather than
    // only at the outermost call.
    for (const RewriteCase& c : cases) {
        EXPECT_EQ(fx::SafeMathRewrite(c.input), c.expected) << "input: " << c.input;
    }
}

TEST(SafeMathRewrite, LeavesNothingToRewriteInAnAssembledProgram)
{
    // Everything after the safe-math group has been rewritten once; a second pass
    // would find a call that escaped the first.
    const std::string source = "void main() { fragColor = vec4(pow(i_uv.x, 2.0)); }\n";
    const std::string text = fx::AssembleMainText(source, {true, true, true});
    // Everything after the safe-math group has already been through the rewrite, so a second pass
    // over it must return the text unchanged.
    const size_t body = text.find(fx::shaders::kSafeMath) + std::string(fx::shaders::kSafeMath).size();
    const std::string rest = text.substr(body);
    EXPECT_EQ(fx::SafeMathRewrite(rest), rest);
}

TEST(ShaderAssembly, GroupsPiecesInOrderAndKeepsTheSafeMathGroupAsItIs)
{
    const std::string source = "// effect-source-marker\nvoid main() { fragColor = vec4(0.0); }\n";
    const fx::ShaderSwitches switches{false, false, true};
    const std::string text = fx::AssembleMainText(source, switches);

    // The main program begins with the switch defines, then the main wrapper header.
    const std::string head = fx::SwitchDefinitions(switches) + fx::shaders::kMainWrapperHeader;
    ASSERT_EQ(text.compare(0, head.size(), head), 0);
    // The group follows the header verbatim: its own pow still calls the built-in.
    EXPECT_EQ(text.compare(head.size(), std::string(fx::shaders::kSafeMath).size(), fx::shaders::kSafeMath), 0);
    EXPECT_NE(text.find("return pow(max(x, 1e-30), y);"), std::string::npos);

    // The markers must appear in order: library uniforms, then relief lighting, then the effect
    // source, then the wrapper.
    const size_t library = text.find("// ---- library: uniforms and spaces");
    const size_t relief = text.find("// ---- library: relief and volume lighting");
    const size_t effect = text.find("// effect-source-marker");
    const size_t wrapper = text.find("// ---- main-pass wrapper");
    EXPECT_LT(head.size(), library);
    EXPECT_LT(library, relief);
    EXPECT_LT(relief, effect);
    EXPECT_LT(effect, wrapper);
    // Parameter uniforms are added on the host side (see ParameterDeclarations below), not by the
    // assembly.
    EXPECT_EQ(text.find("uniform float Scope"), std::string::npos) << "parameters come from the kit";

    // The pre, pre-field and state programs start with their own header and the safe-math group,
    // with no switch defines, and place the effect source before their wrapper.
    const std::string pre = fx::AssemblePreText(source);
    const std::string preHead = std::string(fx::shaders::kPreWrapperHeader) + fx::shaders::kSafeMath;
    EXPECT_EQ(pre.compare(0, preHead.size(), preHead), 0);
    EXPECT_LT(pre.find("// effect-source-marker"), pre.find("// ---- pre-pass wrapper"));

    const std::string preField = fx::AssemblePreFieldText(source);
    const std::string preFieldHead = std::string(fx::shaders::kPreFieldWrapperHeader) + fx::shaders::kSafeMath;
    EXPECT_EQ(preField.compare(0, preFieldHead.size(), preFieldHead), 0);
    EXPECT_LT(preField.find("// effect-source-marker"), preField.find("// ---- pre-pass field-stage wrapper"));

    const std::string state = fx::AssembleStateText(source);
    const std::string stateHead = std::string(fx::shaders::kStateWrapperHeader) + fx::shaders::kSafeMath;
    EXPECT_EQ(state.compare(0, stateHead.size(), stateHead), 0);
    EXPECT_LT(state.find("// effect-source-marker"), state.find("// ---- state-pass wrapper"));
}

TEST(ShaderAssembly, EditsTheEffectSourceForTheMainProgramOnly)
{
    // The uniform name contains i_uv, so the plain replacement also turns it into my_fxUVScale in
    // the main program.
    const std::string source =
        "uniform vec2 my_i_uvScale;\n"
        "void main() { fragColor = vec4(i_uv * my_i_uvScale, 0.0, 1.0); }\n"
        "// void main() is above\n"
        "vec4 fxPre(vec2 uv) { return vec4(i_uv, uv); }\n";

    const std::string main = fx::AssembleMainText(source, {false, false, false});
    // Only the first exact "void main()" is renamed; the comment that repeats it stays, as the
    // next check shows.
    EXPECT_NE(main.find("void fxMainOrvo() { fragColor = vec4(fxUV * my_fxUVScale, 0.0, 1.0); }"),
              std::string::npos);
    EXPECT_NE(main.find("// void main() is above"), std::string::npos);
    EXPECT_NE(main.find("return vec4(fxUV, uv);"), std::string::npos);
    // The wrapper is added after the replacement, so it keeps reading i_uv.
    EXPECT_NE(main.find("vec2 uv0 = i_uv / maxUV;"), std::string::npos) << "the wrapper keeps i_uv";

    for (const std::string& memory :
         {fx::AssemblePreText(source), fx::AssemblePreFieldText(source), fx::AssembleStateText(source)}) {
        EXPECT_NE(memory.find("void fxUnusedMainOrvo() { fragColor = vec4(i_uv * my_i_uvScale, 0.0, 1.0); }"),
                  std::string::npos);
        EXPECT_NE(memory.find("// void main() is above"), std::string::npos);
        EXPECT_EQ(Count(memory, "fxUV"), 2u) << "only the wrapper header's fxUV and fxUV0";
    }
}

TEST(ShaderAssembly, LeavesAMainWithOtherSpacingAlone)
{
    // Only the exact text "void main()" is matched, so other spacing is left unrenamed.
    const std::string main = fx::AssembleMainText("void main( ) { }\n", {false, false, false});
    EXPECT_EQ(main.find("void fxMainOrvo()"), std::string::npos);
    EXPECT_NE(main.find("void main( ) { }"), std::string::npos);
}

TEST(ShaderAssembly, RoutesTheInertiaSpiralRadiusThroughTheSafeSquareRoot)
{
    // With genericInertia on, the spiral radius code must appear with fxSqrt and never with the
    // plain sqrt call.
    const std::string main = fx::AssembleMainText("void main() { }\n", {true, false, false});
    EXPECT_NE(main.find("0.04 * fxSqrt( float( k ) / 8.0 )"), std::string::npos);
    EXPECT_EQ(main.find(" sqrt( float( k ) / 8.0 )"), std::string::npos);
}

struct InertiaCase {
    const char* source;
    bool generic;
};

TEST(ShaderSwitches, GenericInertiaOnlyForSourcesThatIgnoreTheBodyMotion)
{
    // The expected values fit a case-sensitive search for bodyVel or inertia anywhere in the text,
    // comments included; "Inertia" and "bodyvel" do not match.
    const InertiaCase cases[] = {
        {"void main() { fragColor = srcPM(i_uv); }", true},
        {"vec2 v = bodyVel(uv);", false},
        {"vec2 d = inertiaP(uv);", false},
        {"// no inertia here", false},
        {"float k = Inertia;", true},
        {"vec2 v = bodyvel(uv);", true},
    };
    for (const InertiaCase& c : cases) {
        EXPECT_EQ(fx::UsesGenericInertia(c.source), c.generic) << c.source;
    }
}

TEST(ShaderSwitches, DefinesEachSwitchAsItsOwnLineAheadOfTheWrapperHeader)
{
    // Bit 0 selects genericInertia, bit 1 make3D and bit 2 motionReveal, covering all eight
    // combinations; each define must sit on its own line, in that order, at the very start of the
    // text.
    for (int bits = 0; bits < 8; ++bits) {
        const fx::ShaderSwitches s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        const std::string expected = std::string("#define FX_GENERIC_INERTIA ") + (s.genericInertia ? "1" : "0") +
                                     "\n#define FX_MAKE_3D " + (s.make3D ? "1" : "0") +
                                     "\n#define FX_MOTION_REVEAL " + (s.motionReveal ? "1" : "0") + "\n";
        const std::string text = fx::AssembleMainText("void main() { }\n", s);
        EXPECT_EQ(text.compare(0, expected.size(), expected), 0) << text.substr(0, expected.size());
    }
}

TEST(ShaderAssembly, PlainReplacementsResumeAfterEachReplacement)
{
    // The search resumes after the inserted text: "aaa" becomes "a" followed by the leftover "a",
    // because the new "a" is not scanned again.
    EXPECT_EQ(fx::ReplaceAll("i_uvi_uv.i_uv", "i_uv", "fxUV"), "fxUVfxUV.fxUV");
    EXPECT_EQ(fx::ReplaceAll("aaa", "aa", "a"), "aa");
    // ReplaceFirst changes only the first match, and returns the input as it is when nothing
    // matches.
    EXPECT_EQ(fx::ReplaceFirst("x main main", "main", "fxMain"), "x fxMain main");
    EXPECT_EQ(fx::ReplaceFirst("nothing", "main", "fxMain"), "nothing");
}

TEST(ShaderAssembly, CompletesAFragmentTextWithPreambleAndParameterDeclarations)
{
    // One uniform float line per name, in the order given.
    const std::string declarations = host::ParameterDeclarations({"Scope", "Rim_3D"});
    EXPECT_EQ(declarations, "uniform float Scope;\nuniform float Rim_3D;\n");
    // A complete fragment text is the kit preamble, then the declarations, then the program text.
    EXPECT_EQ(host::CompleteFragmentText(declarations, "TEXT"),
              std::string(host::kKitFragmentPreamble) + declarations + "TEXT");
}

}  // namespace

// The pipeline clears an offscreen target before the main pass only for a main
// program that may discard: the word itself, wherever it stands.
TEST(ShaderAssembly, KnowsWhetherAMainProgramMayLeavePixelsUnwritten)
{
    const struct {
        const char* source;
        bool mayDiscard;
    } cases[] = {
        {"void main()\n{\n    if (i_uv.x < 0.5) discard;\n    fragColor = vec4(1.0);\n}\n", true},
        {"void main(){if(a)discard;}", true},
        {"void main()\n{\n    fragColor = vec4(1.0);  // never discard here\n}\n", true},  // a mention counts
        {"void main()\n{\n    float discarded = 1.0, nodiscard = 0.0, discard_x = 2.0;\n"
         "    fragColor = vec4(discarded + nodiscard + discard_x);\n}\n",
         false},
        {"void main()\n{\n    fragColor = vec4(1.0);\n}\n", false},
    };
    // With every switch on, the last case must still be false, so the framework's own pieces may
    // contain no standalone discard.
    const fx::ShaderSwitches switches{true, true, true};
    for (const auto& c : cases) {
        EXPECT_EQ(fx::MayDiscard(fx::AssembleMainText(c.source, switches)), c.mayDiscard) << c.source;
    }
}
