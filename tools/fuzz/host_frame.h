// The frames the fuzzed host hands to code 17: input texture lists of any
// length (or none), and textures that are real, missing (0), deleted, from
// another context, without storage, of another target kind, the host's own
// render target, or any number; descriptions that tell the truth or lie about
// sizes (zero, hardware smaller than the picture, past any driver's limit).
// Real pictures are at most 64x64.
//
// Every GL object made here belongs to the host and is deleted by EndInput,
// so that the plug-in's objects alone are left to count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/call_builder.h"
#include "headless/frame_io.h"
#include "host/ffgl_abi.h"

namespace fuzz {

// The host's render target size: the viewport of every frame lies inside it.
constexpr int kTargetSize = 64;

struct BuiltFrame {
    ffgl::ProcessOpenGLStruct* frame = nullptr;  // null: code 17 gets a null pointer
    bool hasInput = false;                       // at least one input struct is named
    // A frame any careful host sends: into the host's target, which it also
    // names as HostFBO, a viewport with pixels in it, and one input, a real
    // picture described truthfully. On a live instance it must succeed and
    // draw valid premultiplied colour.
    bool sound = false;
    uint32_t framebuffer = 0;                    // what the host binds for the call
    int viewport[4] = {0, 0, kTargetSize, kTargetSize};
    std::string text;
};

class HostFrames {
public:
    // Needs the host context current; `foreignTexture` is a texture name made
    // in another context.
    HostFrames(uint32_t targetFramebuffer, uint32_t targetTexture, uint32_t foreignTexture);
    ~HostFrames();

    BuiltFrame Build(ByteReader& bytes, Arena& arena);
    // Deletes every texture made during the input.
    void EndInput();

private:
    // *truthful: a real picture whose description tells the truth.
    uint32_t Texture(ByteReader& bytes, ffgl::FFGLTextureStruct& desc, std::string& text, bool* truthful);
    uint32_t StreamTexture(int width, int height, int hwWidth, int hwHeight);

    uint32_t target_framebuffer_, target_texture_, foreign_texture_;
    headless::InputTexture stream_;  // the performer's picture, redrawn every frame
    int frame_number_ = 0;
    std::vector<uint32_t> made_;  // other host textures of this input
};

}  // namespace fuzz
