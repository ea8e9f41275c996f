#include "live/picture_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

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

// The background under the whole window.
void DrawBackground(ImDrawList* list, int width, int height, const render::Background& bg) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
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
}

ImTextureID Id(uint32_t texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

// The columns [u0, u1) of the picture, where they lie in the window. GL rows
// are bottom-up: v runs from 1 at the top to 0 at the bottom.
void AddColumns(ImDrawList* list, uint32_t texture, float u0, float u1) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    list->AddImage(Id(texture), ImVec2(u0 * size.x, 0), ImVec2(u1 * size.x, size.y), ImVec2(u0, 1), ImVec2(u1, 0));
}

}  // namespace

void DrawView(ViewMode mode, float divider, uint32_t effect, uint32_t input, int width, int height,
              const render::Background& bg) {
    if (mode != ViewMode::kSplit) {
        DrawPicture(mode == ViewMode::kInput ? input : effect, width, height, bg);
        return;
    }
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    DrawBackground(list, width, height, bg);
    // At a whole texel, as the screenshot splits it.
    const float u = float(DividerColumn(divider, width)) / float(width);
    list->AddCallback(PremultipliedBlend, nullptr);
    AddColumns(list, input, 0, u);
    AddColumns(list, effect, u, 1);
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float x = u * size.x;
    list->AddLine(ImVec2(x, 0), ImVec2(x, size.y), IM_COL32(255, 255, 255, 160), 1.0f);
    list->AddTriangleFilled(ImVec2(x - 6, size.y * 0.5f - 8), ImVec2(x - 6, size.y * 0.5f + 8),
                            ImVec2(x - 1, size.y * 0.5f), IM_COL32(255, 255, 255, 200));
    list->AddTriangleFilled(ImVec2(x + 6, size.y * 0.5f - 8), ImVec2(x + 1, size.y * 0.5f),
                            ImVec2(x + 6, size.y * 0.5f + 8), IM_COL32(255, 255, 255, 200));
}

void DragDivider(ViewMode mode, float* divider, bool* dragging) {
    const ImGuiIO& io = ImGui::GetIO();
    if (mode != ViewMode::kSplit || io.DisplaySize.x <= 0) {
        *dragging = false;
        return;
    }
    const float x = *divider * io.DisplaySize.x;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !io.WantCaptureMouse && std::fabs(io.MousePos.x - x) <= 10)
        *dragging = true;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) *dragging = false;
    if (*dragging) *divider = std::clamp(io.MousePos.x / io.DisplaySize.x, 0.0f, 1.0f);
}

void DrawPicture(uint32_t texture, int width, int height, const render::Background& bg) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    DrawBackground(list, width, height, bg);
    list->AddCallback(PremultipliedBlend, nullptr);
    AddColumns(list, texture, 0, 1);
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

}  // namespace live
