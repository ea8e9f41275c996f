/*
 * Builds the frames the fuzzed host passes to code 17, reading every choice from the ByteReader.
 * Build picks the bound framebuffer and viewport, then the frame struct, its HostFBO, the input
 * count and list, and calls Texture for each input that is not null. Texture picks a texture kind
 * and may overwrite the description with lying sizes. Frame and texture structs are made in the
 * caller's Arena; GL textures made here go into made_ and are deleted by EndInput, while the
 * performer's picture lives in stream_ and is recreated only when its sizes change.
 */
#include "fuzz/host_frame.h"

#include <algorithm>

#include "headless/host_gl.h"
#include "headless/synthetic_figure.h"

namespace fuzz {
namespace {

// v starts at 0, so a query the driver does not answer gives 0.
GLint Int(GLenum pname) {
    GLint v = 0;
    headless::GL().GetIntegerv(pname, &v);
    return v;
}

// A texture name that has been generated and deleted again.
uint32_t DeletedName() {
    GLuint t = 0;
    headless::GL().GenTextures(1, &t);
    headless::GL().DeleteTextures(1, &t);
    return t;
}

// A texture that exists as `target` with no image at all.
uint32_t TextureWithoutStorage(GLenum target, GLenum binding) {
    const headless::HostGL& gl = headless::GL();
    // The old binding is restored after binding once, which makes the name a texture of `target`
    // with no image while leaving the host's binding state as it was.
    const GLint previous = Int(binding);
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(target, t);
    gl.BindTexture(target, static_cast<GLuint>(previous));
    return t;
}

std::string Size(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

HostFrames::HostFrames(uint32_t targetFramebuffer, uint32_t targetTexture, uint32_t foreignTexture)
    : target_framebuffer_(targetFramebuffer), target_texture_(targetTexture), foreign_texture_(foreignTexture) {}

HostFrames::~HostFrames() { EndInput(); }

void HostFrames::EndInput() {
    stream_.Destroy();
    if (!made_.empty()) headless::GL().DeleteTextures(static_cast<GLsizei>(made_.size()), made_.data());
    made_.clear();
    frame_number_ = 0;
}

uint32_t HostFrames::StreamTexture(int width, int height, int hwWidth, int hwHeight) {
    // The stream texture is rebuilt only when there is no handle yet or any of the four sizes
    // differ; otherwise the same texture is refilled.
    if (stream_.Handle() == 0 || stream_.Width() != width || stream_.Height() != height ||
        stream_.HardwareWidth() != hwWidth || stream_.HardwareHeight() != hwHeight) {
        if (!stream_.Create(width, height, hwWidth, hwHeight)) return 0;
    }
    // The third argument grows by 1/30 per frame: frame 45 passes 1.5.
    stream_.Upload(headless::SyntheticPerformer(width, height, frame_number_ / 30.0));
    ++frame_number_;
    return stream_.Handle();
}

uint32_t HostFrames::Texture(ByteReader& bytes, ffgl::FFGLTextureStruct& desc, std::string& text, bool* truthful) {
    // Kinds 0..2 (three values in ten) are the real picture, 3..8 each pick one bad texture, and 9
    // takes any 32-bit name from the input.
    const uint8_t kind = bytes.U8() % 10;
    // The picture a real texture holds: 1..64 square-ish, hardware up to 64.
    const int width = 1 + bytes.U8() % kTargetSize;
    const int height = 1 + bytes.U8() % kTargetSize;
    // Hardware size is the picture size plus 0..7, clamped to the target: width 60 with byte 13
    // gives 60 + 5 = 65, clamped to 64.
    const int hwWidth = std::min(kTargetSize, width + bytes.U8() % 8);
    const int hwHeight = std::min(kTargetSize, height + bytes.U8() % 8);
    desc.Width = static_cast<uint32_t>(width);
    desc.Height = static_cast<uint32_t>(height);
    desc.HardwareWidth = static_cast<uint32_t>(hwWidth);
    desc.HardwareHeight = static_cast<uint32_t>(hwHeight);
    switch (kind) {
        case 0: case 1: case 2:
            // The description counts as truthful only if Create succeeded; a failed Create leaves
            // handle 0.
            desc.Handle = StreamTexture(width, height, hwWidth, hwHeight);
            *truthful = desc.Handle != 0;
            text = "picture";
            break;
        case 3: desc.Handle = 0; text = "texture 0"; break;
        case 4: desc.Handle = DeletedName(); text = "deleted texture"; break;
        case 5: desc.Handle = foreign_texture_; text = "other context's texture"; break;
        case 6:
            desc.Handle = TextureWithoutStorage(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D);
            // Only textures made here are recorded; deleted names, the foreign texture and the
            // host target are not this input's to delete.
            made_.push_back(desc.Handle);
            text = "texture without storage";
            break;
        case 7:
            desc.Handle = TextureWithoutStorage(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP);
            made_.push_back(desc.Handle);
            text = "cube map texture";
            break;
        case 8: desc.Handle = target_texture_; text = "the host's render target"; break;
        default: desc.Handle = bytes.U32(); text = "texture name " + std::to_string(desc.Handle); break;
    }
    text += " " + std::to_string(desc.Handle);
    // One byte in four: the description lies about the sizes.
    if (bytes.U8() < 64) {
        desc.Width = bytes.Dimension();
        desc.Height = bytes.Dimension();
        desc.HardwareWidth = bytes.Dimension();
        desc.HardwareHeight = bytes.Dimension();
        // A hardware size the driver would really allocate is never above the
        // frame size: the plug-in may size its copies of the input by it.
        if (desc.HardwareWidth > kTargetSize && desc.HardwareWidth <= 16384) desc.HardwareWidth = 16385;
        if (desc.HardwareHeight > kTargetSize && desc.HardwareHeight <= 16384) desc.HardwareHeight = 16385;
        text += " described as";
        *truthful = false;
    }
    text += " " + Size(desc.Width, desc.Height) + " in " + Size(desc.HardwareWidth, desc.HardwareHeight);
    return desc.Handle;
}

BuiltFrame HostFrames::Build(ByteReader& bytes, Arena& arena) {
    BuiltFrame built;
    // Where the host draws: its target (or no framebuffer at all), a viewport
    // inside it that may be empty or off the origin.
    built.framebuffer = bytes.U8() < 240 ? target_framebuffer_ : 0;
    const uint8_t place = bytes.U8();
    // A place byte below 128 keeps the default 64x64 viewport at the origin.
    if (place >= 128) {
        built.viewport[0] = bytes.U8() % kTargetSize;
        built.viewport[1] = bytes.U8() % kTargetSize;
        // The modulus keeps x + width inside the target: x = 60 allows widths 0..4, so an empty
        // viewport can occur.
        built.viewport[2] = bytes.U8() % (kTargetSize - built.viewport[0] + 1);
        built.viewport[3] = bytes.U8() % (kTargetSize - built.viewport[1] + 1);
    }
    built.text = "viewport " + std::to_string(built.viewport[0]) + "," + std::to_string(built.viewport[1]) + " " +
                 Size(built.viewport[2], built.viewport[3]) + (built.framebuffer ? "" : " on framebuffer 0");

    const uint8_t shape = bytes.U8();
    // A shape byte below 8 gives code 17 a null frame, and no further bytes are read for it.
    if (shape < 8) {
        built.text += ", null frame";
        return built;
    }
    auto* frame = arena.New<ffgl::ProcessOpenGLStruct>();
    built.frame = frame;
    const uint8_t hostFbo = bytes.U8();
    // Below 224 HostFBO names the bound framebuffer, 224..239 give 0, and 240 and above read any
    // 32-bit number.
    frame->HostFBO = hostFbo < 224 ? built.framebuffer : (hostFbo < 240 ? 0 : bytes.U32());
    // Input count: mostly one, sometimes none or several; the list may be null.
    const uint8_t count = bytes.U8();
    // Counts 200..255 give count % 4, so 0..3 inputs: 203 gives 3.
    frame->numInputTextures = count < 200 ? 1 : count % 4;
    const bool nullList = bytes.U8() < 8;
    built.text += ", " + std::to_string(frame->numInputTextures) + " inputs";
    if (nullList || frame->numInputTextures == 0) {
        // With zero inputs the list pointer is still non-null, pointing at one pointer's worth of
        // arena space.
        frame->inputTextures = nullList ? nullptr
                                        : reinterpret_cast<ffgl::FFGLTextureStruct**>(arena.Bytes(sizeof(void*)));
        if (nullList) built.text += " (null list)";
        return built;
    }
    auto** list = reinterpret_cast<ffgl::FFGLTextureStruct**>(arena.Bytes(sizeof(void*) * frame->numInputTextures));
    frame->inputTextures = list;
    bool allTruthful = true;
    for (uint32_t i = 0; i < frame->numInputTextures; ++i) {
        // A byte below 8 leaves that entry null, and no texture bytes are read for it.
        if (bytes.U8() < 8) {
            list[i] = nullptr;
            built.text += "; null";
            continue;
        }
        list[i] = arena.New<ffgl::FFGLTextureStruct>();
        std::string text;
        bool truthful = false;
        Texture(bytes, *list[i], text, &truthful);
        built.text += "; " + text;
        allTruthful = allTruthful && truthful;
    }
    // Only the first entry decides hasInput; later entries may still be null.
    built.hasInput = list[0] != nullptr;
    // One input: a second picture of another size would replace the first.
    built.sound = frame->numInputTextures == 1 && built.hasInput && allTruthful && built.framebuffer != 0 && frame->HostFBO == built.framebuffer &&
                  built.viewport[2] > 0 && built.viewport[3] > 0;
    return built;
}

}  // namespace fuzz
