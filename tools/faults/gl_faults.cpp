/*
 * Makes single GL calls fail on demand by interposing on GL entry points: glXGetProcAddress and
 * glXGetProcAddressARB hand out wrappers for four calls, and glTexImage2D and glGetError are
 * exported directly. Every wrapped call bumps its count. When Arm has set a fault for that call
 * and its trigger matches, the call fails the way a driver might: a shader that does not compile,
 * a program that does not link, an unsupported framebuffer, or GL_OUT_OF_MEMORY held for the next
 * glGetError. All state lives in one static State; SetFrame feeds the frame trigger, and the
 * accessors read counts after a run.
 */
#include "gl_faults.h"

#include <cstring>

#include "gl_interpose.h"

#define FAULTS_EXPORT GL_LAYER_EXPORT

namespace glfaults {
namespace {

// calls is indexed by the Call value; injected is reset by Arm, errorsRaised by nothing.
struct State {
    bool armed = false;
    Fault fault;
    long frame = 0;
    long calls[kCallKinds] = {};
    long injected = 0;
    GLenum pendingError = GL_NO_ERROR;  // reported by the next glGetError, as a driver does
    long errorsRaised = 0;              // injected errors, recorded or not
    // Set once any wrapper has been handed out through ProcAddress.
    bool interposed = false;
};

State& S() {
    static State state;
    return state;
}

using glinterpose::Real;

// Counts the call and says whether it is the one to fail.
bool ShouldFail(Call call) {
    State& s = S();
    // Counted even when unarmed, so Calls reports every use. For example, kNthCall with n = 3
    // fails only the third call after Arm, and kFromFrame fails every call once the frame given to
    // SetFrame reaches n.
    const long n = ++s.calls[static_cast<int>(call)];
    if (!s.armed || s.fault.call != call) return false;
    bool fail = false;
    switch (s.fault.trigger) {
        case Trigger::kFirstCall: fail = n == 1; break;
        case Trigger::kNthCall: fail = n == s.fault.n; break;
        case Trigger::kFromFrame: fail = s.frame >= s.fault.n; break;
    }
    if (fail) ++s.injected;
    return fail;
}

void RaiseError(GLenum error) {
    // GL keeps the first error until it is read: an error the driver holds
    // already (the host's own, say) stays, and the injected one is lost, as it
    // would be. The driver's error moves here, where every glGetError finds it
    // first, the host's through TakePendingError.
    State& s = S();
    ++s.errorsRaised;
    // errorsRaised still counts an error dropped here.
    if (s.pendingError != GL_NO_ERROR) return;
    static const auto realGetError = Real<PFNGLGETERRORPROC>("glGetError");
    // Reading the real error clears it in the driver, so it is kept here for the next glGetError
    // to return.
    const GLenum held = realGetError();
    s.pendingError = held != GL_NO_ERROR ? held : error;
}

// A fragment or vertex text every GLSL compiler rejects, with a log that says why.
constexpr const char* kUncompilable = "#version 410 core\n#error fault injected by the test: shader does not compile\n";
// A second vertex main makes any program fail to link.
constexpr const char* kSecondVertexMain = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";

void APIENTRY CompileShader(GLuint shader) {
    static const auto real = Real<PFNGLCOMPILESHADERPROC>("glCompileShader");
    if (ShouldFail(Call::kCompileShader)) {
        static const auto source = Real<PFNGLSHADERSOURCEPROC>("glShaderSource");
        // The source is swapped before the real compile, so the compile status and info log come
        // from the driver itself.
        source(shader, 1, &kUncompilable, nullptr);
    }
    real(shader);
}

void APIENTRY LinkProgram(GLuint program) {
    static const auto real = Real<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    if (!ShouldFail(Call::kLinkProgram)) {
        real(program);
        return;
    }
    static const auto create = Real<PFNGLCREATESHADERPROC>("glCreateShader");
    static const auto source = Real<PFNGLSHADERSOURCEPROC>("glShaderSource");
    static const auto compile = Real<PFNGLCOMPILESHADERPROC>("glCompileShader");
    static const auto attach = Real<PFNGLATTACHSHADERPROC>("glAttachShader");
    static const auto detach = Real<PFNGLDETACHSHADERPROC>("glDetachShader");
    static const auto remove = Real<PFNGLDELETESHADERPROC>("glDeleteShader");
    // The extra shader is attached only for this link, then detached and deleted, so the program
    // keeps only its own shaders and the link log is the driver's.
    const GLuint extra = create(GL_VERTEX_SHADER);
    source(extra, 1, &kSecondVertexMain, nullptr);
    compile(extra);
    attach(program, extra);
    real(program);
    detach(program, extra);
    remove(extra);
}

GLenum APIENTRY CheckFramebufferStatus(GLenum target) {
    static const auto real = Real<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    // The real check is skipped entirely for the failing call.
    if (ShouldFail(Call::kCheckFramebufferStatus)) return GL_FRAMEBUFFER_UNSUPPORTED;
    return real(target);
}

void APIENTRY GenQueries(GLsizei n, GLuint* ids) {
    static const auto real = Real<PFNGLGENQUERIESPROC>("glGenQueries");
    if (ShouldFail(Call::kGenQueries)) {
        // No names are made, so every id is zero and the caller also sees the error.
        for (GLsizei i = 0; i < n; ++i) ids[i] = 0;
        RaiseError(GL_OUT_OF_MEMORY);
        return;
    }
    real(n, ids);
}

struct Wrapper {
    const char* name;
    void (*fn)();
};

// ProcAddress matches these names exactly; glTexImage2D is not listed because it is exported as a
// symbol instead.
const Wrapper kWrappers[] = {
    {"glCompileShader", reinterpret_cast<void (*)()>(&CompileShader)},
    {"glLinkProgram", reinterpret_cast<void (*)()>(&LinkProgram)},
    {"glCheckFramebufferStatus", reinterpret_cast<void (*)()>(&CheckFramebufferStatus)},
    {"glGenQueries", reinterpret_cast<void (*)()>(&GenQueries)},
};

using glinterpose::GetProcFn;
using glinterpose::GlxGetProcAddress;
using glinterpose::ProcFn;

// Any other name goes to the real glXGetProcAddress, or gives null when that cannot be found.
ProcFn ProcAddress(const GLubyte* name) {
    for (const Wrapper& w : kWrappers) {
        if (std::strcmp(w.name, reinterpret_cast<const char*>(name)) == 0) {
            S().interposed = true;
            return w.fn;
        }
    }
    const GetProcFn glx = GlxGetProcAddress();
    return glx ? glx(name) : nullptr;
}

}  // namespace

// Call counts and injected restart at arming, so triggers count from here; errorsRaised and any
// held error are left as they are.
void Arm(const Fault& fault) {
    State& s = S();
    s.armed = true;
    s.fault = fault;
    s.injected = 0;
    for (long& c : s.calls) c = 0;
}

// Disarms and resets the counts but keeps injected, so it can still be read after the run.
void Clear() {
    State& s = S();
    s.armed = false;
    for (long& c : s.calls) c = 0;
}

void SetFrame(long frame) { S().frame = frame; }
long Calls(Call call) { return S().calls[static_cast<int>(call)]; }
long Injected() { return S().injected; }
long ErrorsRaised() { return S().errorsRaised; }
bool Interposed() { return S().interposed; }

// Hands the held error to the host and clears it, so glGetError does not report it a second time.
unsigned TakePendingError() {
    const GLenum e = S().pendingError;
    S().pendingError = GL_NO_ERROR;
    return e;
}

const char* CallName(Call call) {
    switch (call) {
        case Call::kCompileShader: return "glCompileShader";
        case Call::kLinkProgram: return "glLinkProgram";
        case Call::kTexImage2D: return "glTexImage2D";
        case Call::kCheckFramebufferStatus: return "glCheckFramebufferStatus";
        case Call::kGenQueries: return "glGenQueries";
    }
    // Reached only for a value outside the enum's listed members.
    return "?";
}

}  // namespace glfaults

// ------------------------------------------------------------- exported symbols

FAULTS_EXPORT void (*glXGetProcAddressARB(const GLubyte* name))() {
    return glfaults::ProcAddress(name);
}

FAULTS_EXPORT void (*glXGetProcAddress(const GLubyte* name))() {
    return glfaults::ProcAddress(name);
}

FAULTS_EXPORT void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type,
                                         const void* pixels) {
    static const auto real = glfaults::Real<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    // The driver is not called, so the texture is left as it was.
    if (glfaults::ShouldFail(glfaults::Call::kTexImage2D)) {
        glfaults::RaiseError(GL_OUT_OF_MEMORY);
        return;
    }
    real(target, level, internalformat, width, height, border, format, type, pixels);
}

FAULTS_EXPORT GLenum APIENTRY glGetError() {
    static const auto real = glfaults::Real<PFNGLGETERRORPROC>("glGetError");
    glfaults::State& s = glfaults::S();
    // A held error is returned first and only once; after that glGetError goes to the driver
    // again.
    if (s.pendingError != GL_NO_ERROR) {
        const GLenum e = s.pendingError;
        s.pendingError = GL_NO_ERROR;
        return e;
    }
    return real();
}
