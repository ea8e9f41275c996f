/*
 * Builds the GLSL texts of an effect's main, pre, pre-field and state programs by editing the
 * effect source as plain text. Each assembled program is a header, the untouched safe-math group,
 * and then the common library, the effect and the wrapper's main, joined and passed through
 * SafeMathRewrite so that risky built-in calls go to their fx variants. Helper predicates decide
 * the switches: UsesGenericInertia from words in the source and MayDiscard from the word discard.
 * No GL is involved, so all of this can run before any context exists.
 */
#include "framework/shader_assembly.h"

#include <cstring>

#include "shaders/common_library.h"
#include "shaders/pass_wrappers.h"
#include "shaders/safe_math.h"

namespace fx {
namespace {

struct SafeName {
    const char* name;
    const char* safe;
};

// Applied one entry after another, in this order: once log2 has become fxLog2,
// the log entry no longer matches inside it.
constexpr SafeName kSafeNames[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
    {"log", "fxLog"},
};

bool ContinuesIdentifier(char c)
{
    // The '.' counts as continuing a name, so a member access such as v.pow( is not treated as a
    // call.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

// True when `at` (just past a name) is followed by optional spaces or tabs and "(".
bool OpensCall(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at < text.size() && text[at] == '(';
}

// Appends `in` to `out` with the calls of one name renamed; returns whether
// anything was renamed.
bool RenameCalls(const std::string& in, const SafeName& entry, std::string& out)
{
    const size_t nameLength = std::strlen(entry.name);
    bool renamed = false;
    size_t copied = 0;
    // The search resumes after the matched name whether or not it was renamed. The
    // preceding-character test skips names embedded in longer ones, for example sqrt inside
    // inversesqrt( is kept.
    for (size_t at = in.find(entry.name); at != std::string::npos; at = in.find(entry.name, at)) {
        const bool freeStart = at == 0 || !ContinuesIdentifier(in[at - 1]);
        if (freeStart && OpensCall(in, at + nameLength)) {
            out.append(in, copied, at - copied);
            out.append(entry.safe);
            copied = at + nameLength;
            renamed = true;
        }
        at += nameLength;
    }
    // Copies the tail after the last rename, or the whole input when nothing matched; the return
    // value lets the caller skip the swap.
    out.append(in, copied, std::string::npos);
    return renamed;
}

std::string Join(std::initializer_list<const std::string*> parts)
{
    size_t size = 0;
    for (const std::string* part : parts) size += part->size();
    std::string joined;
    // Reserves the exact total first, so the appends never reallocate.
    joined.reserve(size);
    for (const std::string* part : parts) joined += *part;
    return joined;
}

// The common pattern of every program: header, safe-math group (kept as it is,
// it is what calls the real built-ins), then library + effect + wrapper main
// with the calls rewritten.
std::string AssembleProgram(const std::string& header, const std::string& effect, const char* wrapperMain)
{
    const std::string main = wrapperMain;
    // Only the library, the effect and the wrapper main are rewritten; the safe-math group is
    // joined afterwards, so the real built-ins it calls stay intact.
    const std::string body = SafeMathRewrite(Join({&shaders::CommonLibrary(), &effect, &main}));
    const std::string safeMath = shaders::kSafeMath;
    return Join({&header, &safeMath, &body});
}

}  // namespace

bool UsesGenericInertia(const std::string& effectSource)
{
    return effectSource.find("bodyVel") == std::string::npos &&
           effectSource.find("inertia") == std::string::npos;
}

bool MayDiscard(const std::string& programText)
{
    static const std::string kWord = "discard";
    // The search resumes one character past each hit, and a hit counts only with a non-name
    // character, or the text edge, on both sides; discarded or my_discard do not count.
    for (size_t at = programText.find(kWord); at != std::string::npos; at = programText.find(kWord, at + 1)) {
        const size_t end = at + kWord.size();
        const bool freeStart = at == 0 || !ContinuesIdentifier(programText[at - 1]);
        const bool freeEnd = end == programText.size() || !ContinuesIdentifier(programText[end]);
        if (freeStart && freeEnd) return true;
    }
    return false;
}

std::string SafeMathRewrite(const std::string& text)
{
    // Two buffers, swapped after each entry; the renames only grow the text by
    // a few bytes each, so reserving a little slack avoids regrowth.
    std::string current = text;
    std::string next;
    for (const SafeName& entry : kSafeNames) {
        next.clear();
        next.reserve(current.size() + current.size() / 16 + 64);
        // When an entry renames nothing, next is discarded and current is kept, so unchanged text
        // is not swapped.
        if (RenameCalls(current, entry, next)) current.swap(next);
    }
    return current;
}

std::string ReplaceFirst(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern is treated as not found, so the text comes back unchanged instead of having
    // `to` inserted at the front.
    const size_t at = from.empty() ? std::string::npos : text.find(from);
    if (at == std::string::npos) return text;
    std::string result;
    result.reserve(text.size() - from.size() + to.size());
    result.append(text, 0, at).append(to).append(text, at + from.size(), std::string::npos);
    return result;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return text;
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    size_t copied = 0;
    // Searching resumes at the end of the last match, so replaced text is never re-scanned and
    // matches do not overlap: ReplaceAll("aaa", "aa", "b") yields "ba".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, copied)) {
        result.append(text, copied, at - copied).append(to);
        copied = at + from.size();
    }
    result.append(text, copied, std::string::npos);
    return result;
}

std::string SwitchDefinitions(const ShaderSwitches& switches)
{
    std::string text = "#define FX_GENERIC_INERTIA ";
    text += switches.genericInertia ? '1' : '0';
    text += "\n#define FX_MAKE_3D ";
    text += switches.make3D ? '1' : '0';
    text += "\n#define FX_MOTION_REVEAL ";
    text += switches.motionReveal ? '1' : '0';
    text += '\n';
    return text;
}

std::string AssembleMainText(const std::string& effectSource, const ShaderSwitches& switches)
{
    // The effect's main is renamed before i_uv is replaced, so the wrapper main can call
    // fxMainOrvo and supply fxUV in place of i_uv.
    const std::string effect =
        ReplaceAll(ReplaceFirst(effectSource, "void main()", "void fxMainOrvo()"), "i_uv", "fxUV");
    // The switch defines come before the wrapper header, so the header and everything after it can
    // test them with #if.
    return AssembleProgram(SwitchDefinitions(switches) + shaders::kMainWrapperHeader, effect,
                           shaders::kMainWrapperMain);
}

std::string AssemblePreText(const std::string& effectSource)
{
    // The effect's main is kept under an unused name rather than removed, so the rest of the
    // effect source still compiles unchanged in the pre program.
    return AssembleProgram(shaders::kPreWrapperHeader,
                           ReplaceFirst(effectSource, "void main()", "void fxUnusedMainOrvo()"),
                           shaders::kPreWrapperMain);
}

std::string AssemblePreFieldText(const std::string& effectSource)
{
    return AssembleProgram(shaders::kPreFieldWrapperHeader,
                           ReplaceFirst(effectSource, "void main()", "void fxUnusedMainOrvo()"),
                           shaders::kPreFieldWrapperMain);
}

std::string AssembleStateText(const std::string& effectSource)
{
    return AssembleProgram(shaders::kStateWrapperHeader,
                           ReplaceFirst(effectSource, "void main()", "void fxUnusedMainOrvo()"),
                           shaders::kStateWrapperMain);
}

}  // namespace fx
