// Turning an effect's fragment source into the texts of its programs.
//
// An effect writes one GLSL source as if it were a whole shader: its own
// `void main()`, its pixel position in i_uv. From it the framework builds the
// main program (always) and the pre and state programs (when enabled): each is
// a wrapper header, the safe-math group, then the common library, the edited
// effect source and the wrapper's main with every risky built-in call routed to
// its safe variant. Everything here is plain text work, done once when an
// effect is constructed; compiling happens later in the host's GL context.
#pragma once

#include <string>
#include <vector>

namespace fx {

// The compile-time switches of the main program.
struct ShaderSwitches {
    bool genericInertia;  // FX_GENERIC_INERTIA: the wrapper applies the body's inertia itself
    bool make3D;          // FX_MAKE_3D: 2D-to-3D relief after the effect
    bool motionReveal;    // FX_MOTION_REVEAL: show the effect only where things move
};

// True when the source mentions neither "bodyVel" nor "inertia" (case-sensitive,
// comments included): an effect that does not handle the body's motion itself
// gets the framework's generic inertia.
bool UsesGenericInertia(const std::string& effectSource);

// Renames calls of smoothstep, normalize, sqrt, pow, atan, log2 and log (in that
// order) to fxSmoothstep ... fxLog. A name counts as a call when it does not
// continue an identifier or a member access (no letter, digit, '.' or '_' just
// before it) and is followed by "(" after nothing but spaces or tabs on the same
// line. Comments are not special.
std::string SafeMathRewrite(const std::string& text);

// The text with the first occurrence of `from` replaced by `to` (unchanged when
// there is none).
std::string ReplaceFirst(const std::string& text, const std::string& from, const std::string& to);

// The text with every occurrence of `from` replaced by `to`, left to right,
// resuming after each replacement; plain text, no identifier boundaries.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

// "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n".
std::string SwitchDefinitions(const ShaderSwitches& switches);

// True when the text holds the word "discard" (comments included, so a mention
// counts too): a program without it writes every pixel its quad covers.
bool MayDiscard(const std::string& programText);

// The main program's text: the effect's first "void main()" becomes
// fxMainOrvo() and every i_uv in it reads fxUV.
std::string AssembleMainText(const std::string& effectSource, const ShaderSwitches& switches);

// The pre and state programs' texts: the effect's main survives, unused, as
// fxUnusedMainOrvo(); the wrapper calls fxPre / fxPreField (the pre pass's field
// stage) / fxState.
std::string AssemblePreText(const std::string& effectSource);
std::string AssemblePreFieldText(const std::string& effectSource);
std::string AssembleStateText(const std::string& effectSource);

// The kit completes these texts into whole fragment shaders: see
// host::ParameterDeclarations and host::CompleteFragmentText (host/kit_text.h).

}  // namespace fx
