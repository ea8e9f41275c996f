/*
 * Creates the host's per-frame GL objects (an input texture padded to a hardware size and a colour
 * framebuffer) and reads pixels back from them or from any texture. Every call goes through the
 * GL() table, so a context with a loaded table must be current, and the objects belong to that
 * context. Each function records the bindings it changes, through a scope object or local copies,
 * and sets them back before returning, so the caller's texture, framebuffer, unpack and pack state
 * survive.
 */
#include "headless/frame_io.h"

#include <cstring>

#include "headless/host_gl.h"

namespace headless {
namespace {

// Reads one integer state value; used to record a binding before it is changed.
GLint Int(GLenum pname) {
    GLint v = 0;
    GL().GetIntegerv(pname, &v);
    return v;
}

// Restores the 2D texture binding of the active unit and the unpack state.
class TextureUploadScope {
public:
    // Records the active unit's 2D texture, the unpack buffer and the unpack alignment, then sets
    // a known upload state. With an unpack buffer bound, TexImage2D would read its pointer as an
    // offset into that buffer. Alignment 4 fits tight RGBA8 rows: with a host's 8, a 3-pixel row
    // of 12 bytes would be read as if padded to 16.
    TextureUploadScope()
        : texture_(Int(GL_TEXTURE_BINDING_2D)),
          unpack_buffer_(Int(GL_PIXEL_UNPACK_BUFFER_BINDING)),
          alignment_(Int(GL_UNPACK_ALIGNMENT)) {
        GL().BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        GL().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    // Runs on every return path, early ones included.
    ~TextureUploadScope() {
        GL().BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        GL().BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer_));
        GL().PixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }

private:
    GLint texture_, unpack_buffer_, alignment_;
};

// Saves draw and read bindings separately, because binding GL_FRAMEBUFFER changes both.
class FramebufferScope {
public:
    FramebufferScope() : draw_(Int(GL_DRAW_FRAMEBUFFER_BINDING)), read_(Int(GL_READ_FRAMEBUFFER_BINDING)) {}
    ~FramebufferScope() {
        GL().BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        GL().BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }

private:
    GLint draw_, read_;
};

// Pack buffer 0 makes ReadPixels write to client memory, and alignment 4 gives unpadded rows; both
// are set back afterwards. The caller provides w*h*4 bytes.
void ReadBoundInto(int x, int y, int w, int h, uint8_t* pixels) {
    const HostGL& gl = GL();
    const GLint pack_buffer = Int(GL_PIXEL_PACK_BUFFER_BINDING);
    const GLint alignment = Int(GL_PACK_ALIGNMENT);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
    gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
}

std::vector<uint8_t> ReadBound(int x, int y, int w, int h) {
    // Computed in size_t so a large w*h*4 cannot overflow int.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    ReadBoundInto(x, y, w, h, pixels.data());
    return pixels;
}

}  // namespace

// ---------------------------------------------------------------- InputTexture

InputTexture::~InputTexture() { Destroy(); }

// A hardware size of 0 means the picture size: Create(3, 2, 0, 0) makes 3x2, while Create(3, 2, 2,
// 2) fails since 2 < 3. An existing handle is reused and its storage respecified.
bool InputTexture::Create(int width, int height, int hwWidth, int hwHeight, std::string* error) {
    if (hwWidth == 0) hwWidth = width;
    if (hwHeight == 0) hwHeight = height;
    if (width <= 0 || height <= 0 || hwWidth < width || hwHeight < height) {
        if (error) *error = "bad input texture size (picture must be positive and fit the hardware size)";
        return false;
    }
    const HostGL& gl = GL();
    TextureUploadScope scope;
    if (handle_ == 0) gl.GenTextures(1, &handle_);
    gl.BindTexture(GL_TEXTURE_2D, handle_);
    // Null data allocates storage only; the contents stay undefined until Upload.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hwWidth, hwHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    width_ = width;
    height_ = height;
    hw_width_ = hwWidth;
    hw_height_ = hwHeight;
    return true;
}

bool InputTexture::Upload(const std::vector<uint8_t>& rgba, std::string* error) {
    if (handle_ == 0) {
        if (error) *error = "input texture not created";
        return false;
    }
    // The input is exactly width*height*4 bytes; the hardware size plays no part in it.
    if (rgba.size() != size_t(width_) * size_t(height_) * 4) {
        if (error) *error = "input picture is not " + std::to_string(width_) + "x" + std::to_string(height_) + " RGBA8";
        return false;
    }
    // Fills every pixel with kPaddingRgba, then copies each picture row to the start of its
    // hardware row: for 3x2 in 4x4, row y's 12 bytes go to offset y*16.
    std::vector<uint8_t> full(size_t(hw_width_) * size_t(hw_height_) * 4);
    for (size_t i = 0; i < full.size(); i += 4) std::memcpy(&full[i], kPaddingRgba, 4);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&full[size_t(y) * hw_width_ * 4], &rgba[size_t(y) * width_ * 4], size_t(width_) * 4);

    const HostGL& gl = GL();
    TextureUploadScope scope;
    gl.BindTexture(GL_TEXTURE_2D, handle_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hw_width_, hw_height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, full.data());
    return true;
}

// No size check: rgba must hold width*height*4 bytes.
void InputTexture::Update(const uint8_t* rgba) {
    if (handle_ == 0) return;
    const HostGL& gl = GL();
    TextureUploadScope scope;
    gl.BindTexture(GL_TEXTURE_2D, handle_);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void InputTexture::Destroy() {
    if (handle_ != 0) GL().DeleteTextures(1, &handle_);
    handle_ = 0;
    // Sizes are zeroed too, so Describe after Destroy reports an empty texture.
    width_ = height_ = hw_width_ = hw_height_ = 0;
}

ffgl::FFGLTextureStruct InputTexture::Describe() const {
    ffgl::FFGLTextureStruct t{};
    t.Width = static_cast<uint32_t>(width_);
    t.Height = static_cast<uint32_t>(height_);
    t.HardwareWidth = static_cast<uint32_t>(hw_width_);
    t.HardwareHeight = static_cast<uint32_t>(hw_height_);
    t.Handle = handle_;
    return t;
}

// ---------------------------------------------------------------- HostFramebuffer

HostFramebuffer::~HostFramebuffer() { Destroy(); }

bool HostFramebuffer::Create(int width, int height, std::string* error, Format format) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "bad framebuffer size";
        return false;
    }
    // Calling Create again replaces the old objects. On an incomplete status, the objects and size
    // stay set; Destroy or the destructor frees them.
    Destroy();
    const HostGL& gl = GL();
    {
        // This scope closes before FramebufferScope opens, so the texture binding is restored
        // first.
        TextureUploadScope scope;
        gl.GenTextures(1, &texture_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        if (format == Format::kRgba32F)
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        else
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    FramebufferScope scope;
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    width_ = width;
    height_ = height;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "host framebuffer incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void HostFramebuffer::Destroy() {
    if (fbo_ != 0) GL().DeleteFramebuffers(1, &fbo_);
    if (texture_ != 0) GL().DeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    width_ = height_ = 0;
}

void HostFramebuffer::Clear(float r, float g, float b, float a) {
    const HostGL& gl = GL();
    FramebufferScope scope;
    // Clear honours the scissor box, so the test is off for the clear and re-enabled only if it
    // was on.
    const bool scissor = gl.IsEnabled(GL_SCISSOR_TEST);
    if (scissor) gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    gl.ClearColor(r, g, b, a);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The clear colour is left at (0, 0, 0, 0), not at its earlier value.
    gl.ClearColor(0, 0, 0, 0);
    if (scissor) gl.Enable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> HostFramebuffer::ReadRgba() const {
    FramebufferScope scope;
    GL().BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    return ReadBound(0, 0, width_, height_);
}

void HostFramebuffer::ReadRgbaInto(uint8_t* out) const {
    FramebufferScope scope;
    GL().BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    ReadBoundInto(0, 0, width_, height_, out);
}

// Pack alignment is left alone: a float RGBA pixel is 16 bytes, so any allowed alignment divides
// every row.
std::vector<float> HostFramebuffer::ReadRgbaFloat() const {
    const HostGL& gl = GL();
    FramebufferScope scope;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    std::vector<float> pixels(size_t(width_) * size_t(height_) * 4);
    const GLint pack_buffer = Int(GL_PIXEL_PACK_BUFFER_BINDING);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, pixels.data());
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
    return pixels;
}

// The temporary framebuffer uses only the read target; it is unbound before deletion, then the
// scope restores the caller's binding.
std::vector<uint8_t> ReadTextureRgba(uint32_t texture, int x, int y, int w, int h) {
    const HostGL& gl = GL();
    FramebufferScope scope;
    GLuint fbo = 0;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels = ReadBound(x, y, w, h);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo);
    return pixels;
}

}  // namespace headless
