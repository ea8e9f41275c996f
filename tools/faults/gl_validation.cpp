/*
 * Checks and poisons GL state for tests. Like the fault layer, it sits between a plug-in and the
 * driver: it exports glXGetProcAddressARB, glXGetProcAddress, glTexImage2D and glDrawArrays, and
 * hands out its own glTexStorage2D through the look-up. With poison on, texture levels allocated
 * without data are filled with NaN (float formats) or opaque magenta (8-bit formats), so sampling
 * a texture that was never written stands out. With checks on, a glDrawArrays with a program
 * current first collects the program's sampler uniforms and the draw framebuffer's colour
 * attachments, runs the pre-draw checks, draws, and then scans float attachments for non-finite
 * values. Findings are merged by their text, each with a count, and TakeFindings drains them; the
 * layer puts back the bindings and pixel store settings it changes.
 */
#include "gl_validation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gl_interpose.h"

namespace glvalidate {
namespace {

using glinterpose::Real;

// Every driver entry point the layer uses, looked up once.
struct Gl {
    // Each initializer asks eglGetProcAddress, so the layer's own calls go to the driver and never
    // re-enter its exported wrappers.
    PFNGLGETINTEGERVPROC GetIntegerv = Real<PFNGLGETINTEGERVPROC>("glGetIntegerv");
    PFNGLACTIVETEXTUREPROC ActiveTexture = Real<PFNGLACTIVETEXTUREPROC>("glActiveTexture");
    PFNGLBINDTEXTUREPROC BindTexture = Real<PFNGLBINDTEXTUREPROC>("glBindTexture");
    PFNGLBINDBUFFERPROC BindBuffer = Real<PFNGLBINDBUFFERPROC>("glBindBuffer");
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = Real<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    PFNGLPIXELSTOREIPROC PixelStorei = Real<PFNGLPIXELSTOREIPROC>("glPixelStorei");
    PFNGLTEXSUBIMAGE2DPROC TexSubImage2D = Real<PFNGLTEXSUBIMAGE2DPROC>("glTexSubImage2D");
    PFNGLGETTEXIMAGEPROC GetTexImage = Real<PFNGLGETTEXIMAGEPROC>("glGetTexImage");
    PFNGLGETTEXPARAMETERIVPROC GetTexParameteriv = Real<PFNGLGETTEXPARAMETERIVPROC>("glGetTexParameteriv");
    PFNGLGETTEXLEVELPARAMETERIVPROC GetTexLevelParameteriv =
        Real<PFNGLGETTEXLEVELPARAMETERIVPROC>("glGetTexLevelParameteriv");
    PFNGLGETSAMPLERPARAMETERIVPROC GetSamplerParameteriv =
        Real<PFNGLGETSAMPLERPARAMETERIVPROC>("glGetSamplerParameteriv");
    PFNGLGETRENDERBUFFERPARAMETERIVPROC GetRenderbufferParameteriv =
        Real<PFNGLGETRENDERBUFFERPARAMETERIVPROC>("glGetRenderbufferParameteriv");
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv =
        Real<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC>("glGetFramebufferAttachmentParameteriv");
    PFNGLGETPROGRAMIVPROC GetProgramiv = Real<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = Real<PFNGLGETPROGRAMINFOLOGPROC>("glGetProgramInfoLog");
    PFNGLGETACTIVEUNIFORMPROC GetActiveUniform = Real<PFNGLGETACTIVEUNIFORMPROC>("glGetActiveUniform");
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = Real<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    PFNGLGETUNIFORMIVPROC GetUniformiv = Real<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
    PFNGLVALIDATEPROGRAMPROC ValidateProgram = Real<PFNGLVALIDATEPROGRAMPROC>("glValidateProgram");
};

// The static is built on the first call, so each entry point is looked up once and then shared by
// every caller.
const Gl& G() {
    static const Gl gl;
    return gl;
}

// Starts at 0, so a query that writes nothing reads as 0: no program, no framebuffer, no texture.
GLint Int(GLenum pname) {
    GLint v = 0;
    G().GetIntegerv(pname, &v);
    return v;
}

// `poison` and `checks` are switched only by SetPoison and SetChecks. `draws` counts every
// glDrawArrays through the layer, checked or not. `poisoned` counts levels actually filled.
// `readback` is kept so that repeated float readbacks reuse one allocation.
struct State {
    bool poison = false;
    bool checks = false;
    long draws = 0;
    long poisoned = 0;
    std::map<std::string, Finding> findings;  // by text
    std::vector<float> readback;
};

State& S() {
    static State state;
    return state;
}

// The first report of a text adds an entry and later reports of the same text only raise its
// count, so a problem hit on each of 60 draws shows as one finding counted 60 times.
void Report(Check check, const std::string& text) {
    Finding& f = S().findings[text];
    f.check = check;
    f.text = text;
    ++f.count;
}

// ------------------------------------------------------------------ formats

bool IsFloatFormat(GLint format) {
    // These formats are poisoned with NaN, and only attachments in these formats are read back
    // after a draw.
    switch (format) {
        case GL_RGBA16F: case GL_RGBA32F: case GL_RGB16F: case GL_RGB32F: case GL_RG16F: case GL_RG32F:
        case GL_R16F: case GL_R32F: case GL_R11F_G11F_B10F:
            return true;
        default:
            return false;
    }
}

// The unsized GL_RGBA, GL_RGB and GL_RED count as 8-bit, since glTexImage2D passes its
// internalformat through unchanged; depth, integer and 16-bit normalized formats are neither float
// nor 8-bit and are never poisoned.
bool IsEightBitFormat(GLint format) {
    switch (format) {
        case GL_RGBA8: case GL_RGBA: case GL_RGB8: case GL_RGB: case GL_RG8: case GL_RED: case GL_R8:
        case GL_SRGB8_ALPHA8: case GL_SRGB8:
            return true;
        default:
            return false;
    }
}

// Only these three get a name in finding texts; every other format prints as "other format".
const char* FormatName(GLint format) {
    switch (format) {
        case GL_RGBA8: return "RGBA8";
        case GL_RGBA16F: return "RGBA16F";
        case GL_RGBA32F: return "RGBA32F";
        default: return "other format";
    }
}

// ------------------------------------------------------ saved and put back

// The unpack or pack side of the pixel store state and its buffer binding,
// set to the defaults for the layer's transfer and put back on exit.
class ScopedPixelStore {
public:
    // Saves all eight settings and the buffer binding before changing any of them. It then sets
    // alignment 4 and everything else to 0, so a tightly packed RGBA buffer moves row by row
    // without the plug-in's row length or skips: w*4 bytes or floats per row is always a multiple
    // of 4. Unbinding the pixel buffer makes the layer's pointer a client address and not an
    // offset into the plug-in's buffer.
    explicit ScopedPixelStore(bool pack) : pack_(pack) {
        const GLenum* names = Names();
        for (int i = 0; i < kCount; ++i) saved_[i] = Int(names[i]);
        buffer_ = Int(pack_ ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING);
        for (int i = 0; i < kCount; ++i) G().PixelStorei(names[i], i == kAlignment ? 4 : 0);
        if (buffer_ != 0) G().BindBuffer(pack_ ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER, 0);
    }
    // The buffer is bound again only when one was saved, because only then was it unbound.
    ~ScopedPixelStore() {
        const GLenum* names = Names();
        for (int i = 0; i < kCount; ++i) G().PixelStorei(names[i], saved_[i]);
        if (buffer_ != 0)
            G().BindBuffer(pack_ ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
    }
    ScopedPixelStore(const ScopedPixelStore&) = delete;
    ScopedPixelStore& operator=(const ScopedPixelStore&) = delete;

private:
    // kAlignment is the index of the alignment entry in both tables, the one setting whose default
    // is 4, not 0.
    static constexpr int kCount = 8, kAlignment = 0;
    // The two tables list the same settings in the same order, so index i means the same setting
    // on the pack and unpack sides.
    const GLenum* Names() const {
        static const GLenum unpack[kCount] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                                              GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
                                              GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST};
        static const GLenum pack[kCount] = {GL_PACK_ALIGNMENT,   GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_ROWS,
                                            GL_PACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES,
                                            GL_PACK_SWAP_BYTES,  GL_PACK_LSB_FIRST};
        return pack_ ? pack : unpack;
    }
    bool pack_;
    GLint saved_[kCount] = {};
    GLint buffer_ = 0;
};

// A texture bound to a 2D-like target of the active unit for the layer's
// queries; the unit's previous texture is bound again on exit.
class ScopedTexture {
public:
    // `binding` must be the query that matches `target` (GL_TEXTURE_BINDING_2D for GL_TEXTURE_2D),
    // otherwise the destructor rebinds a texture from another target. This acts on whatever unit
    // is active when it is built.
    ScopedTexture(GLenum target, GLenum binding, GLuint texture) : target_(target) {
        previous_ = Int(binding);
        G().BindTexture(target_, texture);
    }
    // Rebinds the saved name even when it is 0, which leaves the unit unbound exactly as it was
    // found.
    ~ScopedTexture() { G().BindTexture(target_, static_cast<GLuint>(previous_)); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;

private:
    GLenum target_;
    GLint previous_ = 0;
};

// Remembers the active unit so that Select can move between units. GL_ACTIVE_TEXTURE holds the
// enum (GL_TEXTURE0 + n), so the destructor passes it back as it is. Select takes an index: unit 3
// selects GL_TEXTURE3.
class ScopedActiveUnit {
public:
    ScopedActiveUnit() : previous_(Int(GL_ACTIVE_TEXTURE)) {}
    void Select(GLint unit) { G().ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit)); }
    ~ScopedActiveUnit() { G().ActiveTexture(static_cast<GLenum>(previous_)); }
    ScopedActiveUnit(const ScopedActiveUnit&) = delete;
    ScopedActiveUnit& operator=(const ScopedActiveUnit&) = delete;

private:
    GLint previous_;
};

// -------------------------------------------------------------------- poison

// Fills one level of the texture bound to `target` (a 2D target or cube face).
void PoisonLevel(GLenum target, GLint level, GLint internalFormat) {
    // Fills the level from the size the driver reports and not from the call's arguments, so it
    // covers what was actually allocated. Each texel is sent as four RGBA components and the
    // driver converts them to the internal format. For example, a 256x128 float level is 32768
    // texels, sent as 131072 NaNs.
    const bool isFloat = IsFloatFormat(internalFormat);
    if (!isFloat && !IsEightBitFormat(internalFormat)) return;
    GLint w = 0, h = 0;
    G().GetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
    G().GetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) return;  // no storage (a failed allocation): nothing to fill
    const std::size_t texels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Defaults for the upload, so the plug-in's unpack row length, skips or bound unpack buffer
    // cannot change how this buffer is read; they are put back when the function returns.
    ScopedPixelStore unpack(false);
    if (isFloat) {
        const std::vector<float> nan(texels * 4, std::numeric_limits<float>::quiet_NaN());
        G().TexSubImage2D(target, level, 0, 0, w, h, GL_RGBA, GL_FLOAT, nan.data());
    } else {
        std::vector<uint8_t> magenta(texels * 4);
        for (std::size_t i = 0; i < texels; ++i) {
            magenta[i * 4 + 0] = 255;
            magenta[i * 4 + 1] = 0;
            magenta[i * 4 + 2] = 255;
            magenta[i * 4 + 3] = 255;
        }
        G().TexSubImage2D(target, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
    }
    // Counted only after an upload; levels skipped above leave the count unchanged.
    ++S().poisoned;
}

// ------------------------------------------------------------------ samplers

struct SamplerKind {
    // Maps a uniform's sampler type to the texture target it reads and the query that tells which
    // texture the unit has bound there.
    GLenum type;
    GLenum target;   // texture target the sampler reads
    GLenum binding;  // its binding query
    const char* name;
};

// Types missing here (integer 3D samplers, cube arrays, cube shadow and others) are skipped by
// ActiveSamplers and get no checks. The 2D shadow and integer variants all read the GL_TEXTURE_2D
// binding.
const SamplerKind kSamplerKinds[] = {
    {GL_SAMPLER_2D, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "sampler2D"},
    {GL_SAMPLER_2D_SHADOW, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "sampler2DShadow"},
    {GL_INT_SAMPLER_2D, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "isampler2D"},
    {GL_UNSIGNED_INT_SAMPLER_2D, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "usampler2D"},
    {GL_SAMPLER_1D, GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D, "sampler1D"},
    {GL_SAMPLER_3D, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, "sampler3D"},
    {GL_SAMPLER_CUBE, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, "samplerCube"},
    {GL_SAMPLER_2D_ARRAY, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, "sampler2DArray"},
    {GL_SAMPLER_2D_RECT, GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, "sampler2DRect"},
    {GL_SAMPLER_BUFFER, GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER, "samplerBuffer"},
};

// Linear search; nullptr for any type that is not listed, which is how ActiveSamplers drops
// non-sampler uniforms.
const SamplerKind* KindOf(GLenum type) {
    for (const SamplerKind& k : kSamplerKinds)
        if (k.type == type) return &k;
    return nullptr;
}

// One element of a sampler uniform, with arrays expanded. `unit` is the index stored in the
// uniform. `texture` stays 0 until CheckBeforeDraw reads the binding.
struct Sampler {
    std::string name;
    const SamplerKind* kind;
    GLint unit;
    GLuint texture = 0;  // bound to the kind's target on that unit at the draw
};

// GetActiveUniform reports an array once, as "tex[0]" with size n. The name is cut at '[' and each
// element is looked up on its own, because every element can hold a different unit: "tex[0]" of
// size 3 yields tex[0], tex[1] and tex[2]. An element whose location is -1 is left out.
std::vector<Sampler> ActiveSamplers(GLuint program) {
    std::vector<Sampler> out;
    GLint count = 0, maxLength = 0;
    G().GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    G().GetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // The driver's maximum length plus a margin, and at least 1, so the buffer is never empty even
    // when the program has no active uniforms.
    std::vector<char> name(static_cast<std::size_t>(std::max(maxLength, 1)) + 16);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        G().GetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size,
                             &type, name.data());
        const SamplerKind* kind = KindOf(type);
        if (kind == nullptr) continue;
        // `length` excludes the terminating NUL, so the string holds exactly the name.
        std::string base(name.data(), static_cast<std::size_t>(length));
        const std::size_t bracket = base.find('[');
        if (bracket != std::string::npos) base.resize(bracket);
        for (GLint e = 0; e < size; ++e) {
            // A single element keeps the bare name; GetUniformLocation accepts it for a
            // one-element array too.
            const std::string element = size > 1 ? base + "[" + std::to_string(e) + "]" : base;
            const GLint location = G().GetUniformLocation(program, element.c_str());
            if (location < 0) continue;
            GLint unit = 0;
            // For a sampler uniform, the value read is the texture unit index it samples.
            G().GetUniformiv(program, location, &unit);
            out.push_back({element, kind, unit});
        }
    }
    return out;
}

// ----------------------------------------------------------------- the target

struct Attachment {
    // `width`, `height` and `format` are read from the attached level or renderbuffer and stay 0
    // when the query fails.
    GLenum attachment;
    GLuint texture = 0;  // 0 for a renderbuffer
    GLint level = 0;
    GLint width = 0, height = 0, format = 0;
};

struct DrawTarget {
    GLint framebuffer = 0;
    std::vector<Attachment> attachments;
};

// The colour attachments the draw buffers write, with their sizes. The
// texture queries bind each attachment on the active unit and put it back.
DrawTarget CurrentDrawTarget() {
    // For the default framebuffer (0) the attachment list stays empty, so the feedback, viewport
    // and non-finite checks have nothing to look at there. Otherwise each draw buffer slot is
    // read, and only slots naming a colour attachment with something attached are kept.
    DrawTarget t;
    t.framebuffer = Int(GL_DRAW_FRAMEBUFFER_BINDING);
    if (t.framebuffer == 0) return t;
    const GLint drawBuffers = Int(GL_MAX_DRAW_BUFFERS);
    for (GLint i = 0; i < drawBuffers; ++i) {
        const GLint buffer = Int(GL_DRAW_BUFFER0 + static_cast<GLenum>(i));
        // Skips GL_NONE and any value outside GL_COLOR_ATTACHMENT0 to GL_COLOR_ATTACHMENT0+31.
        if (buffer < GL_COLOR_ATTACHMENT0 || buffer > GL_COLOR_ATTACHMENT0 + 31) continue;
        const GLenum attachment = static_cast<GLenum>(buffer);
        GLint type = GL_NONE, name = 0;
        G().GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // An object type of GL_NONE means the attachment point is empty.
        if (type == GL_NONE) continue;
        G().GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        Attachment a;
        a.attachment = attachment;
        if (type == GL_TEXTURE) {
            a.texture = static_cast<GLuint>(name);
            G().GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                                    GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &a.level);
            // Binds on the active unit only for these three queries; the plug-in's texture goes
            // back when the block ends.
            ScopedTexture bind(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, a.texture);
            G().GetTexLevelParameteriv(GL_TEXTURE_2D, a.level, GL_TEXTURE_WIDTH, &a.width);
            G().GetTexLevelParameteriv(GL_TEXTURE_2D, a.level, GL_TEXTURE_HEIGHT, &a.height);
            G().GetTexLevelParameteriv(GL_TEXTURE_2D, a.level, GL_TEXTURE_INTERNAL_FORMAT, &a.format);
        } else if (type == GL_RENDERBUFFER) {
            // The renderbuffer binding is saved and restored by hand, the same way ScopedTexture
            // does it for textures.
            const GLint previous = Int(GL_RENDERBUFFER_BINDING);
            G().BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
            G().GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &a.width);
            G().GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &a.height);
            G().GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &a.format);
            G().BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
        }
        t.attachments.push_back(a);
    }
    return t;
}

// Gives text such as "program 7 (samples tex@0 lut@2)" or "program 7 (samples nothing)". It goes
// into every finding's text, so the same problem in two programs gives two findings.
std::string DescribeProgram(GLuint program, const std::vector<Sampler>& samplers) {
    std::ostringstream os;
    os << "program " << program << " (samples";
    if (samplers.empty()) os << " nothing";
    for (const Sampler& s : samplers) os << ' ' << s.name << '@' << s.unit;
    os << ')';
    return os.str();
}

// Gives text such as "framebuffer 3 [texture 12 256x256 RGBA16F] [renderbuffer 256x256 other
// format]".
std::string DescribeTarget(const DrawTarget& t) {
    std::ostringstream os;
    os << "framebuffer " << t.framebuffer;
    for (const Attachment& a : t.attachments)
        os << " [" << (a.texture != 0 ? "texture " + std::to_string(a.texture) : std::string("renderbuffer")) << ' '
           << a.width << 'x' << a.height << ' ' << FormatName(a.format) << ']';
    return os.str();
}

// ---------------------------------------------------------------- the checks

// The texture is complete for the filter it is sampled with: its base level
// has storage and, under a mipmap filter, every level down to 1x1 (or to the
// maximum level) exists in the halved size and the base level's format.
// `why` says what is missing.
bool Complete(const Sampler& s, std::string* why) {
    // Reads the texture bound to the sampler's target on the active unit, so the caller must
    // select the sampler's unit first. Buffer textures have no levels or filter and always pass. A
    // cube map is judged by its +X face alone.
    const GLenum target = s.kind->target;
    if (target == GL_TEXTURE_BUFFER) return true;
    const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
    GLint minFilter = 0, base = 0, maxLevel = 0;
    G().GetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &minFilter);
    G().GetTexParameteriv(target, GL_TEXTURE_BASE_LEVEL, &base);
    G().GetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // A sampler object on the unit overrides the texture's filter.
    const GLint sampler = Int(GL_SAMPLER_BINDING);
    // Queries the active unit's sampler object, which is the unit selected by the caller.
    if (sampler != 0) G().GetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_MIN_FILTER, &minFilter);
    GLint w = 0, h = 0, format = 0;
    G().GetTexLevelParameteriv(face, base, GL_TEXTURE_WIDTH, &w);
    G().GetTexLevelParameteriv(face, base, GL_TEXTURE_HEIGHT, &h);
    G().GetTexLevelParameteriv(face, base, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (w <= 0 || h <= 0) {
        *why = "its level " + std::to_string(base) + " has no storage";
        return false;
    }
    // Any min filter other than GL_NEAREST and GL_LINEAR is a mipmap filter and needs the whole
    // chain.
    const bool mipmapped = minFilter != GL_NEAREST && minFilter != GL_LINEAR;
    if (!mipmapped) return true;
    int levels = 1;
    // Counts the levels down to 1x1: for 256x64, m runs 256, 128, …, 2, which is 8 steps and 9
    // levels. The chain then stops at base+8 or at GL_TEXTURE_MAX_LEVEL, whichever is lower.
    for (int m = std::max(w, h); m > 1; m >>= 1) ++levels;
    const int last = std::min(base + levels - 1, maxLevel);
    for (int level = base + 1; level <= last; ++level) {
        const int shift = level - base;
        GLint lw = 0, lh = 0, lf = 0;
        G().GetTexLevelParameteriv(face, level, GL_TEXTURE_WIDTH, &lw);
        G().GetTexLevelParameteriv(face, level, GL_TEXTURE_HEIGHT, &lh);
        G().GetTexLevelParameteriv(face, level, GL_TEXTURE_INTERNAL_FORMAT, &lf);
        // Level base+2 of a 256x64 base must be 64x16; below 1, a side stays 1, so level base+7 is
        // 2x1. A different internal format fails too, but `why` only shows the sizes.
        if (lw != std::max(1, w >> shift) || lh != std::max(1, h >> shift) || lf != format) {
            *why = "a mipmap filter needs level " + std::to_string(level) + " of " + std::to_string(std::max(1, w >> shift)) +
                   "x" + std::to_string(std::max(1, h >> shift)) + ", it has " + std::to_string(lw) + "x" +
                   std::to_string(lh);
            return false;
        }
    }
    return true;
}

void CheckBeforeDraw(GLuint program, std::vector<Sampler>& samplers, const DrawTarget& target) {
    // Fills in `samplers`' texture names, which CheckAfterDraw uses in its text. `who` is the
    // shared prefix of every finding from this draw.
    const std::string who = DescribeProgram(program, samplers);

    // One sampler type per unit.
    for (std::size_t i = 0; i < samplers.size(); ++i)
        for (std::size_t j = i + 1; j < samplers.size(); ++j)
            if (samplers[i].unit == samplers[j].unit && samplers[i].kind->type != samplers[j].kind->type)
                Report(Check::kMixedSamplerTypes, std::string(CheckName(Check::kMixedSamplerTypes)) + ": " + who +
                                                      " reads unit " + std::to_string(samplers[i].unit) + " as " +
                                                      samplers[i].kind->name + " (" + samplers[i].name + ") and " +
                                                      samplers[j].kind->name + " (" + samplers[j].name + ")");

    // The texture behind every sampler: attached to the target? complete?
    {
        // Selecting each sampler's unit lets Complete query that unit's state; the plug-in's
        // active unit is restored when the block ends.
        ScopedActiveUnit active;
        for (Sampler& s : samplers) {
            active.Select(s.unit);
            s.texture = static_cast<GLuint>(Int(s.kind->binding));
            if (s.texture == 0) continue;  // an unbound unit reads the defined (0, 0, 0, 1)
            // Only texture attachments can match; renderbuffers carry texture 0.
            for (const Attachment& a : target.attachments)
                if (a.texture != 0 && a.texture == s.texture)
                    Report(Check::kFeedbackLoop, std::string(CheckName(Check::kFeedbackLoop)) + ": " + who +
                                                     " samples texture " + std::to_string(s.texture) + " through " +
                                                     s.name + " while drawing into it, " + DescribeTarget(target));
            std::string why;
            if (!Complete(s, &why))
                Report(Check::kIncompleteTexture, std::string(CheckName(Check::kIncompleteTexture)) + ": " + who +
                                                      " samples texture " + std::to_string(s.texture) + " through " +
                                                      s.name + ": " + why);
        }
    }

    // The driver's own judgement of the program in the current state.
    G().ValidateProgram(program);
    GLint valid = GL_FALSE;
    G().GetProgramiv(program, GL_VALIDATE_STATUS, &valid);
    if (valid != GL_TRUE) {
        GLint length = 0;
        G().GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the NUL, and max(…,1) keeps the buffer non-empty. The
        // resize to strlen then drops the terminator, and trailing newlines and spaces are
        // trimmed.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        G().GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
        log.resize(std::strlen(log.c_str()));
        while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
        Report(Check::kValidateProgram,
               std::string(CheckName(Check::kValidateProgram)) + ": " + who + ": " + (log.empty() ? "no log" : log));
    }

    // The viewport lies inside every attachment.
    if (target.framebuffer != 0) {
        GLint v[4] = {};
        G().GetIntegerv(GL_VIEWPORT, v);
        for (const Attachment& a : target.attachments)
            if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > a.width || v[1] + v[3] > a.height)
                Report(Check::kViewportOutside,
                       std::string(CheckName(Check::kViewportOutside)) + ": " + who + " draws with viewport (" +
                           std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
                           std::to_string(v[3]) + ") into " + DescribeTarget(target));
    }
}

// Every float attachment holds finite values inside the viewport.
void CheckAfterDraw(GLuint program, const std::vector<Sampler>& samplers, const DrawTarget& target) {
    // Runs after the real draw, on the targets gathered before it. Renderbuffers and non-float
    // textures are not read.
    GLint v[4] = {};
    G().GetIntegerv(GL_VIEWPORT, v);
    for (const Attachment& a : target.attachments) {
        if (a.texture == 0 || !IsFloatFormat(a.format)) continue;
        std::vector<float>& px = S().readback;
        px.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4);
        {
            // Pack defaults give rows of exactly width*4 floats, which is the stride the scan
            // below uses; the texture is bound on the active unit only for the read.
            ScopedPixelStore pack(true);
            ScopedTexture bind(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, a.texture);
            G().GetTexImage(GL_TEXTURE_2D, a.level, GL_RGBA, GL_FLOAT, px.data());
        }
        // The whole level is read, but only the viewport clipped to the attachment is scanned:
        // viewport (-10, 0, 128, 128) on 256x256 scans x 0..117 and y 0..127.
        const int x0 = std::max(0, v[0]), y0 = std::max(0, v[1]);
        const int x1 = std::min(a.width, v[0] + v[2]), y1 = std::min(a.height, v[1] + v[3]);
        long bad = 0;
        int firstX = -1, firstY = -1;
        float firstValue = 0.0f;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c) {
                    const float f = px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                        static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)];
                    if (std::isfinite(f)) continue;
                    // Counts every non-finite component, not every texel, and keeps the first one
                    // found, going row by row from the bottom.
                    if (bad++ == 0) {
                        firstX = x;
                        firstY = y;
                        firstValue = f;
                    }
                }
        if (bad > 0) {
            // The text carries the count and the first value, so one problem with a different
            // count on another draw becomes a separate finding.
            std::ostringstream os;
            os << CheckName(Check::kNonFinite) << ": " << DescribeProgram(program, samplers) << " left " << bad
               << " non-finite values in texture " << a.texture << " (" << a.width << 'x' << a.height << ' '
               << FormatName(a.format) << "), first " << firstValue << " at (" << firstX << ", " << firstY << ')';
            Report(Check::kNonFinite, os.str());
        }
    }
}

// Every call counts as a draw. With checks off or no program current it goes straight to the
// driver. Otherwise samplers and target are gathered before the draw, so both check phases judge
// the same state.
void Draw(GLenum mode, GLint first, GLsizei count) {
    static const auto real = Real<PFNGLDRAWARRAYSPROC>("glDrawArrays");
    State& s = S();
    ++s.draws;
    const GLuint program = static_cast<GLuint>(Int(GL_CURRENT_PROGRAM));
    if (!s.checks || program == 0) {
        real(mode, first, count);
        return;
    }
    std::vector<Sampler> samplers = ActiveSamplers(program);
    const DrawTarget target = CurrentDrawTarget();
    CheckBeforeDraw(program, samplers, target);
    real(mode, first, count);
    CheckAfterDraw(program, samplers, target);
}

// With a pixel unpack buffer bound, a null pixels pointer still supplies data from the buffer.
bool UnpackBufferBound() { return Int(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0; }

// Poisons only uploads that carried no data, and only 2D levels or cube faces; it runs after the
// real call, once the level has its storage.
void TexImage(GLenum target, GLint level, GLint internalFormat, bool withData) {
    if (!S().poison || withData) return;
    if (target != GL_TEXTURE_2D && (target < GL_TEXTURE_CUBE_MAP_POSITIVE_X || target > GL_TEXTURE_CUBE_MAP_NEGATIVE_Z))
        return;
    PoisonLevel(target, level, internalFormat);
}

// Calls the driver first so the levels exist, then poisons levels 0 to levels-1. Only
// GL_TEXTURE_2D is poisoned; cube maps allocated this way are left as the driver made them.
void APIENTRY TexStorage2D(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height) {
    static const auto real = Real<PFNGLTEXSTORAGE2DPROC>("glTexStorage2D");
    real(target, levels, internalFormat, width, height);
    if (!S().poison || target != GL_TEXTURE_2D) return;
    for (GLint level = 0; level < levels; ++level) PoisonLevel(target, level, static_cast<GLint>(internalFormat));
}

// glTexStorage2D is the only name answered here. Every other name goes to GLX's own look-up, and
// the answer is nullptr when libGLX could not be opened.
glinterpose::ProcFn ProcAddress(const GLubyte* name) {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glTexStorage2D") == 0)
        return reinterpret_cast<glinterpose::ProcFn>(&TexStorage2D);
    const glinterpose::GetProcFn glx = glinterpose::GlxGetProcAddress();
    return glx ? glx(name) : nullptr;
}

}  // namespace

// "?" is returned only for a value outside the enum.
const char* CheckName(Check check) {
    switch (check) {
        case Check::kFeedbackLoop: return "feedback loop";
        case Check::kIncompleteTexture: return "incomplete texture";
        case Check::kMixedSamplerTypes: return "two sampler types on one unit";
        case Check::kValidateProgram: return "glValidateProgram failed";
        case Check::kViewportOutside: return "viewport outside the target";
        case Check::kNonFinite: return "non-finite texels";
    }
    return "?";
}

void SetPoison(bool on) { S().poison = on; }
void SetChecks(bool on) { S().checks = on; }

// Findings come out in the map's text order, and the map is emptied, so the next call returns only
// findings reported after this one.
std::vector<Finding> TakeFindings() {
    std::vector<Finding> out;
    for (auto& entry : S().findings) out.push_back(entry.second);
    S().findings.clear();
    return out;
}

// One line per finding with its count, such as "incomplete texture: … (3x)".
std::string Describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) out += f.text + " (" + std::to_string(f.count) + "x)\n";
    return out;
}

long Draws() { return S().draws; }
long PoisonedLevels() { return S().poisoned; }

}  // namespace glvalidate

// ------------------------------------------------------------- exported symbols

GL_LAYER_EXPORT void (*glXGetProcAddressARB(const GLubyte* name))() { return glvalidate::ProcAddress(name); }

// Both GLX look-up names go through the same function, so GLEW gets the wrapper whichever one it
// asks.
GL_LAYER_EXPORT void (*glXGetProcAddress(const GLubyte* name))() { return glvalidate::ProcAddress(name); }

// Calls the driver first, so the level has storage (or none after a failed allocation) before
// poison looks at it.
GL_LAYER_EXPORT void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                           GLsizei height, GLint border, GLenum format, GLenum type,
                                           const void* pixels) {
    static const auto real = glinterpose::Real<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    real(target, level, internalformat, width, height, border, format, type, pixels);
    // With a pixel unpack buffer bound, a null pointer is offset 0 into it: data.
    glvalidate::TexImage(target, level, internalformat, pixels != nullptr || glvalidate::UnpackBufferBound());
}

// glDrawArrays is the only draw call this layer checks or counts.
GL_LAYER_EXPORT void APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    glvalidate::Draw(mode, first, count);
}
