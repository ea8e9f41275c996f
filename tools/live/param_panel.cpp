/*
 * Draws one row per plug-in parameter in the current ImGui window, skipping rows the search box
 * filters out and putting a group heading above a row whose group differs from the last heading
 * drawn. Each row picks its widget from the parameter's type: a drop-down snapped to the nearest
 * option item, a check box, a button that sends 1 then 0 for an event, or a slider that uses the
 * plug-in's own value text as its format. Every edit goes through host.Set, and the first failing
 * Status ends the loop and is returned. A slider row also gets a "~" button that edits the Motion
 * modulator, and a modulated slider gets a bar at host.Shown(i).
 */
#include "live/param_panel.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace live {
namespace {

using headless::ParamInfo;
using render::Status;

// Case-blind substring test on two C strings (no copies: this runs every frame).
bool Matches(const std::string& title, const std::string& name, const char* search) {
    // An empty search box matches every parameter.
    if (search[0] == '\0') return true;
    auto contains = [search](const std::string& text) {
        const size_t n = std::strlen(search);
        // The bound i + n <= size never underflows, so a search longer than the text runs no
        // iterations and returns false.
        for (size_t i = 0; i + n <= text.size(); ++i) {
            size_t k = 0;
            // Both sides are cast to unsigned char first, because std::tolower is undefined for
            // negative char values other than EOF.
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
    // The o + 2 < size test leaves room for a doubled '%' and the terminator, so truncation never
    // leaves a lone '%' that printf would read as a conversion; "50%" becomes "50%%".
    for (size_t i = 0; i < text.size() && o + 2 < size; ++i) {
        if (text[i] == '%') out[o++] = '%';
        out[o++] = text[i];
    }
    out[o] = '\0';
    // When the plug-in gives no value text, the slider falls back to the format "%.3f".
    if (o == 0) std::snprintf(out, size, "%%.3f");
}

bool IsInteger(const ParamInfo& p) { return p.type == ffgl::kParamInteger; }

// Ties keep the earlier item. The search starts at index 0, so callers must pass a parameter with
// at least one item. For items 0, 0.5 and 1 with a value of 0.7, index 1 wins (0.2 away against
// 0.3).
size_t NearestItem(const ParamInfo& p, float value) {
    size_t best = 0;
    for (size_t i = 1; i < p.items.size(); ++i)
        if (std::fabs(p.items[i].value - value) < std::fabs(p.items[best].value - value)) best = i;
    return best;
}

// The "~" button and its pop-up: shape, rate (Hz or beats), depth, phase.
Status ModulatorButton(const std::vector<ParamInfo>& params, size_t index, Motion& motion) {
    // The popup edits a copy of the modulator, and each change is sent as a whole through
    // motion.Set.
    const render::BoundModulator* bound = motion.For(index);
    Status status;
    // The push and the pop depend on the same `bound`, so they always pair up.
    if (bound) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.7f, 0.45f, 0.1f, 1));
    if (ImGui::SmallButton("~")) ImGui::OpenPopup("modulator");
    if (bound) ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("modulator");
    if (ImGui::BeginPopup("modulator")) {
        // With no modulator on the parameter, the popup starts from a fresh one named after the
        // parameter, with sine shape and Hz units.
        render::Modulator m = bound ? bound->mod : render::Modulator{params[index].name, render::Shape::kSine, 1,
                                                                     render::RateUnit::kHz, 0, 0};
        bool changed = false;
        int shape = static_cast<int>(m.shape);
        const char* shapes[] = {"sine", "triangle", "saw", "square", "sample and hold"};
        ImGui::SetNextItemWidth(140);
        // The combo index is cast straight to render::Shape, so these five labels must stay in the
        // enum's order.
        changed |= ImGui::Combo("shape", &shape, shapes, 5);
        m.shape = static_cast<render::Shape>(shape);
        float rate = float(m.rate), depth = float(m.depth), phase = float(m.phase);
        ImGui::SetNextItemWidth(140);
        changed |= ImGui::DragFloat("rate", &rate, 0.01f, 0.01f, 64, m.unit == render::RateUnit::kHz ? "%.2f Hz" : "%.2f beats");
        ImGui::SameLine();
        bool beats = m.unit == render::RateUnit::kBeats;
        // Toggling the unit keeps the number, so a rate of 2 Hz becomes 2 beats.
        changed |= ImGui::Checkbox("in beats", &beats);
        ImGui::SetNextItemWidth(140);
        changed |= ImGui::SliderFloat("depth", &depth, 0, 1, "%.2f");
        ImGui::SetNextItemWidth(140);
        changed |= ImGui::SliderFloat("phase", &phase, 0, 1, "%.2f");
        if (changed) {
            // The rate is floored at 0.01 so that a typed zero or negative rate never reaches the
            // modulator.
            m.rate = rate > 0.01f ? rate : 0.01f;
            m.unit = beats ? render::RateUnit::kBeats : render::RateUnit::kHz;
            m.depth = depth;
            m.phase = phase;
            // Per Motion::Set, a depth dragged to 0 removes the modulator.
            status = motion.Set(m, params);
        }
        // "remove" is offered only when a modulator was bound as the popup opened.
        if (bound && ImGui::Button("remove")) motion.Remove(index);
        ImGui::EndPopup();
    }
    return status;
}

}  // namespace

// `seconds` is unused here; the position of the modulated value comes from host.Shown.
Status DrawParamPanel(LiveHost& host, ParamPanelState& state, Motion& motion, double seconds) {
    (void)seconds;
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##search", "search parameters", state.search, sizeof state.search);
    const std::vector<ParamInfo>& params = host.Params();
    const std::string* group = nullptr;
    Status status;
    char format[160];
    // The first failed host call ends the loop, so the rows after it are not drawn this frame.
    for (size_t i = 0; i < params.size() && status.ok(); ++i) {
        const ParamInfo& p = params[i];
        if (!Matches(p.Title(), p.name, state.search)) continue;
        if (!p.group.empty() && (group == nullptr || *group != p.group)) {
            ImGui::Spacing();
            ImGui::TextDisabled("%s", p.group.c_str());
            group = &p.group;
        }
        // The ID is pushed per index so that rows with the same title, and the "##value" label
        // every slider shares, don't collide.
        ImGui::PushID(static_cast<int>(i));
        const float value = host.Value(i);
        const bool resettable = p.type != ffgl::kParamEvent && p.type != ffgl::kParamText &&
                                p.type != ffgl::kParamFile && p.type != ffgl::kParamBuffer;
        if (resettable) {
            // Reset is disabled only when the value equals the default exactly.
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
            // Any value of 0.5 or more shows as on.
            bool on = value >= 0.5f;
            if (ImGui::Checkbox(title, &on)) status = host.Set(i, on ? 1.0f : 0.0f);
        } else if (p.type == ffgl::kParamEvent) {
            // One press: the event fires on 1 and is released with 0.
            if (ImGui::Button(title)) {
                status = host.Set(i, 1.0f);
                // The release (0) is sent only if the press (1) succeeded.
                if (status.ok()) status = host.Set(i, 0.0f);
            }
        } else if (!resettable) {
            ImGui::TextDisabled("%s (not settable here)", title);
        } else {
            float v = value;
            FormatOf(host.ValueText(i), format, sizeof format);
            // Without a range from the plug-in, the slider spans 0 to 1.
            const float low = p.hasRange ? p.min : 0.0f, high = p.hasRange ? p.max : 1.0f;
            // The width leaves one frame height free for the "~" button on the same line.
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f - ImGui::GetFrameHeight());
            if (ImGui::SliderFloat("##value", &v, low, high, format)) {
                if (IsInteger(p)) v = std::round(v);
                if (v != value) status = host.Set(i, v);
            }
            if (ImGui::IsItemHovered() && !p.name.empty() && p.name != p.Title()) ImGui::SetTooltip("%s", p.name.c_str());
            if (motion.For(i) != nullptr && high != low) {
                // Where the modulator has the value now: a bar across the slider.
                const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                // For example, with low 0, high 10 and a shown value of 2.5, t is 0.25, and the
                // bar sits a quarter of the way across the slider's inner width (the item width
                // minus 4 px at each end). The clamp keeps the bar inside when the modulated value
                // leaves the range.
                const float t = (host.Shown(i) - low) / (high - low);
                const float x = a.x + 4 + (b.x - a.x - 8) * std::clamp(t, 0.0f, 1.0f);
                ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x - 1.5f, a.y + 2), ImVec2(x + 1.5f, b.y - 2),
                                                          IM_COL32(255, 170, 40, 255));
            }
            ImGui::SameLine(0, 2);
            // The modulator button is skipped when a Set on this row has just failed.
            if (status.ok()) status = ModulatorButton(params, i, motion);
            ImGui::SameLine();
            ImGui::TextUnformatted(title);
        }
        ImGui::PopID();
    }
    return status;
}

}  // namespace live
