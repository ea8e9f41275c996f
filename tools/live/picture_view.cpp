#include "live/picture_view.h"

#include <imgui.h>

#include "headless/host_gl.h"

namespace live {
namespace {

// render::CompositeOver's checkerboard (squares of a twentieth of the
// height, at least 4 pixels), so a screenshot and the window look alike.
constexpr ImU32 kCheckerLight = IM_COL32(153, 153, 153, 255);
constexpr ImU32 kCheckerDark = IM_COL32(102, 102, 102, 255);

void PremultipliedBlend(const ImDrawList*, const ImDrawCmd*) {
    headless::GL().BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void DrawPicture(uint32_t texture, int width, int height, const render::Background& bg) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    // Window units per texel: 1 unless the window system scales (HiDPI).
    const float sx = size.x / float(width), sy = size.y / float(height);
    if (bg.kind == render::Background::kChecker) {
        const int cell = height / 20 > 4 ? height / 20 : 4;
        list->AddRectFilled(ImVec2(0, 0), size, kCheckerLight);
        // Counted from the bottom row, as the screenshot's are.
        for (int y = 0; y < height; y += cell)
            for (int x = (y / cell) % 2 == 0 ? cell : 0; x < width; x += 2 * cell)
                list->AddRectFilled(ImVec2(x * sx, size.y - float(y + cell) * sy),
                                    ImVec2(float(x + cell) * sx, size.y - float(y) * sy), kCheckerDark);
    } else {
        list->AddRectFilled(ImVec2(0, 0), size, IM_COL32(bg.r, bg.g, bg.b, 255));
    }
    list->AddCallback(PremultipliedBlend, nullptr);
    // GL rows are bottom-up: v runs from 1 at the top to 0 at the bottom.
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(0, 0), size, ImVec2(0, 1),
                   ImVec2(1, 0));
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

}  // namespace live
