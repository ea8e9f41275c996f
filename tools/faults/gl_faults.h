// GL faults on purpose, for tests: a shared library linked into a test
// program (never into the plug-in) that stands between a plug-in and the
// driver and makes chosen GL calls fail the way a real driver can.
//
// How it gets between them: the plug-in takes its GL 1.1 calls
// (glTexImage2D, glGetError) from the process's symbol scope, and its later
// entry points from GLEW, which asks glXGetProcAddressARB for each of them in
// glewInit. This library exports those symbols, so the dynamic linker binds
// the plug-in (and its libGLEW) to them ahead of the driver's: the GL 1.1
// calls directly, the GLEW-loaded ones through the wrappers that
// glXGetProcAddressARB hands out for the calls it can fail (every other name
// goes on to GLX's own glXGetProcAddressARB, so GLEW sees what it would see
// without the layer). Unarmed, every wrapper calls straight through. The headless host is never affected: it calls GL through its own
// eglGetProcAddress table.
//
// The faults, as a driver shows them:
//   kCompileShader   the shader does not compile: its source is replaced by
//                    one the compiler rejects, so status and log are real
//   kLinkProgram     the program does not link: a second vertex main is
//                    attached for the link (and removed again)
//   kTexImage2D      GL_OUT_OF_MEMORY: the texture is left without storage
//                    and glGetError reports the error
//   kCheckFramebufferStatus  GL_FRAMEBUFFER_UNSUPPORTED
//   kGenQueries      no names (zeros) and GL_OUT_OF_MEMORY
#pragma once

namespace glfaults {

enum class Call { kCompileShader, kLinkProgram, kTexImage2D, kCheckFramebufferStatus, kGenQueries };
constexpr int kCallKinds = 5;

enum class Trigger {
    kFirstCall,  // the first call of that kind after Arm fails, once
    kNthCall,    // the n-th call (1-based) after Arm fails, once
    kFromFrame,  // every call while the host's frame number (SetFrame) is n or later, until Clear
};

struct Fault {
    Call call = Call::kTexImage2D;
    Trigger trigger = Trigger::kFirstCall;
    long n = 1;
};

// Arms one fault and restarts the call counts.
void Arm(const Fault& fault);
// Disarms: from now on every call goes through (the driver "recovers").
void Clear();
// The host's frame number, for Trigger::kFromFrame.
void SetFrame(long frame);

// Calls of a kind that reached the layer since the last Arm or Clear.
long Calls(Call call);
// Calls made to fail since the last Arm.
long Injected();
// GL errors the layer raised for its faults since the process started,
// whether GL recorded them or kept an earlier one.
long ErrorsRaised();
// True once GLEW took at least one of this layer's wrappers: without it the
// faults cannot reach the plug-in and a test must not pass by accident.
bool Interposed();
// The error no glGetError has read yet (0, GL_NO_ERROR, when none), and from
// now on none: the one the layer injected, or the driver's that was already
// pending when it injected. The host reads GL errors through its own entry
// points, which never pass the layer, so this is how it sees an error the
// layer raised, as it would see the driver's, and then asks the driver.
unsigned TakePendingError();

const char* CallName(Call call);

}  // namespace glfaults
