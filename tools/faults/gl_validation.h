// GL validation for tests: a shared library linked into a test program (never
// into the plug-in) that stands between a plug-in and the driver the same way
// the fault layer does (gl_faults.h), and looks for what one driver forgives
// and another does not.
//
// It takes the plug-in's glTexImage2D, glTexStorage2D and glDrawArrays. While
// switched on:
//   poison     every texture level the plug-in allocates without data is
//              filled at once: NaN in float formats, magenta with alpha 1 in
//              8-bit ones (llvmpipe zeroes new storage; a GPU leaves whatever
//              memory held). A picture that changes under poison read a texel
//              nobody wrote.
//   checks     before every draw: no texture on a unit the current program
//              samples is attached to the draw framebuffer (feedback loop);
//              every sampled texture is complete for its minification filter;
//              no unit is read through two sampler types; glValidateProgram
//              passes; the viewport lies inside the draw framebuffer's
//              attachments. After every draw: every float attachment holds
//              finite values inside the viewport.
// Each broken rule is a Finding, counted once per distinct text.
//
// The layer's own GL work runs inside the plug-in's calls, so it puts back
// everything it changes (active unit, texture and renderbuffer bindings, pixel
// store state, pixel buffer bindings); glValidateProgram rewrites the program's
// info log, which is object state no host reads. The headless host calls GL
// through its own table and never passes the layer.
#pragma once

#include <string>
#include <vector>

namespace glvalidate {

enum class Check {
    kFeedbackLoop,       // a sampled texture is attached to the draw framebuffer
    kIncompleteTexture,  // a sampled texture lacks the levels its filter needs
    kMixedSamplerTypes,  // one unit read as two sampler types
    kValidateProgram,    // glValidateProgram said no
    kViewportOutside,    // the viewport reaches past the draw target
    kNonFinite,          // a float target holds NaN or infinity after a draw
};

const char* CheckName(Check check);

struct Finding {
    Check check;
    std::string text;  // the check, the program (by its samplers) and the target
    long count = 0;    // how often it was seen
};

// Both off at load: the layer calls straight through.
void SetPoison(bool on);
void SetChecks(bool on);

// What was found since the last call, and from now on nothing.
std::vector<Finding> TakeFindings();
// "feedback loop: ... (3x)" lines, for test messages.
std::string Describe(const std::vector<Finding>& findings);

// Draws and poisoned texture levels that passed the layer, ever: a test
// proves with them that the plug-in's calls reached the layer.
long Draws();
long PoisonedLevels();

}  // namespace glvalidate
