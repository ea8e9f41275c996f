#include "live/param_panel.h"

#include <imgui.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace live {
namespace {

using headless::ParamInfo;
using render::Status;

// Case-blind substring test on two C strings (no copies: this runs every frame).
bool Matches(const std::string& title, const std::string& name, const char* search) {
    if (search[0] == '\0') return true;
    auto contains = [search](const std::string& text) {
        const size_t n = std::strlen(search);
        for (size_t i = 0; i + n <= text.size(); ++i) {
            size_t k = 0;
            while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                                std::tolower(static_cast<unsigned char>(search[k])))
                ++k;
            if (k == n) return true;
        }
        return false;
    };
    return contains(title) || contains(name);
}

// ImGui reads a slider's format as printf's: a '%' in the plug-in's text is
// doubled so that it shows as itself.
void FormatOf(const std::string& text, char* out, size_t size) {
    size_t o = 0;
    for (size_t i = 0; i < text.size() && o + 2 < size; ++i) {
        if (text[i] == '%') out[o++] = '%';
        out[o++] = text[i];
    }
    out[o] = '\0';
    if (o == 0) std::snprintf(out, size, "%%.3f");
}

bool IsInteger(const ParamInfo& p) { return p.type == ffgl::kParamInteger; }

size_t NearestItem(const ParamInfo& p, float value) {
    size_t best = 0;
    for (size_t i = 1; i < p.items.size(); ++i)
        if (std::fabs(p.items[i].value - value) < std::fabs(p.items[best].value - value)) best = i;
    return best;
}

}  // namespace

Status DrawParamPanel(LiveHost& host, ParamPanelState& state) {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##search", "search parameters", state.search, sizeof state.search);
    const std::vector<ParamInfo>& params = host.Params();
    const std::string* group = nullptr;
    Status status;
    char format[160];
    for (size_t i = 0; i < params.size() && status.ok(); ++i) {
        const ParamInfo& p = params[i];
        if (!Matches(p.Title(), p.name, state.search)) continue;
        if (!p.group.empty() && (group == nullptr || *group != p.group)) {
            ImGui::Spacing();
            ImGui::TextDisabled("%s", p.group.c_str());
            group = &p.group;
        }
        ImGui::PushID(static_cast<int>(i));
        const float value = host.Value(i);
        const bool resettable = p.type != ffgl::kParamEvent && p.type != ffgl::kParamText &&
                                p.type != ffgl::kParamFile && p.type != ffgl::kParamBuffer;
        if (resettable) {
            ImGui::BeginDisabled(value == p.defaultValue);
            if (ImGui::SmallButton("R")) status = host.Set(i, p.defaultValue);
            ImGui::EndDisabled();
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("reset to the default");
        } else {
            ImGui::Dummy(ImVec2(ImGui::GetFrameHeight() * 0.8f, 1));
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
        const char* title = p.Title().c_str();
        if (p.type == ffgl::kParamOption && !p.items.empty()) {
            size_t current = NearestItem(p, value);
            if (ImGui::BeginCombo(title, p.items[current].label.c_str())) {
                for (size_t k = 0; k < p.items.size(); ++k) {
                    if (ImGui::Selectable(p.items[k].label.c_str(), k == current) && k != current)
                        status = host.Set(i, p.items[k].value);
                }
                ImGui::EndCombo();
            }
        } else if (p.type == ffgl::kParamBoolean) {
            bool on = value >= 0.5f;
            if (ImGui::Checkbox(title, &on)) status = host.Set(i, on ? 1.0f : 0.0f);
        } else if (p.type == ffgl::kParamEvent) {
            // One press: the event fires on 1 and is released with 0.
            if (ImGui::Button(title)) {
                status = host.Set(i, 1.0f);
                if (status.ok()) status = host.Set(i, 0.0f);
            }
        } else if (!resettable) {
            ImGui::TextDisabled("%s (not settable here)", title);
        } else {
            float v = value;
            FormatOf(host.ValueText(i), format, sizeof format);
            const float low = p.hasRange ? p.min : 0.0f, high = p.hasRange ? p.max : 1.0f;
            if (ImGui::SliderFloat(title, &v, low, high, format)) {
                if (IsInteger(p)) v = std::round(v);
                if (v != value) status = host.Set(i, v);
            }
            if (ImGui::IsItemHovered() && !p.name.empty() && p.name != p.Title()) ImGui::SetTooltip("%s", p.name.c_str());
        }
        ImGui::PopID();
    }
    return status;
}

}  // namespace live
