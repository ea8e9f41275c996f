/*
 * Draws the host's panel and reads the window's keys. Both only set fields of ViewState, the
 * plug-in's values through LiveHost, or Motion, and leave the frame loop to act on them. The G key
 * and the panel's combo share the three background presets through BackgroundIndex, which maps any
 * other colour to -1. DrawHostPanel must run inside an ImGui frame and hands back the parameter
 * panel's Status.
 */
#include "live/host_panel.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace live {
namespace {

// Order matters: G steps through these by index, and kBackgroundNames must keep the same order.
const render::Background kBackgrounds[] = {
    {render::Background::kColour, 0, 0, 0},
    {render::Background::kChecker, 0, 0, 0},
    {render::Background::kColour, 128, 128, 128},
};
const char* const kBackgroundNames[] = {"black", "checker", "grey"};

// ImGui's text box on a std::string that grows as the user types.
bool InputString(const char* label, std::string* text) {
    // ImGui calls this when the text outgrows the buffer. Resizing the string and pointing Buf at
    // its new storage lets typing go past the starting capacity.
    const auto grow = [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
            auto* s = static_cast<std::string*>(data->UserData);
            s->resize(size_t(data->BufTextLen));
            data->Buf = s->data();
        }
        return 0;
    };
    // capacity() + 1 because a std::string's storage holds capacity characters plus the
    // terminating null.
    return ImGui::InputText(label, text->data(), text->capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow, text);
}

// The index of `bg` among kBackgrounds, or -1 for another colour.
int BackgroundIndex(const render::Background& bg) {
    // All three channels must match, so only exactly 128,128,128 counts as grey.
    for (int i = 0; i < 3; ++i)
        if (bg.kind == kBackgrounds[i].kind && bg.r == kBackgrounds[i].r && bg.g == kBackgrounds[i].g &&
            bg.b == kBackgrounds[i].b)
            return i;
    return -1;
}

}  // namespace

std::string NextScreenshotName() {
    char name[64];
    // Counts up from 1 to the first name stat cannot find. At 9999 that name is returned whether
    // or not the file exists.
    for (int n = 1;; ++n) {
        std::snprintf(name, sizeof name, "nacrel-live-%04d.png", n);
        struct stat st {};
        if (stat(name, &st) != 0 || n >= 9999) return name;
    }
}

void HandleKeys(LiveHost& host, ViewState& view) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput) return;  // typing in the search or file box
    // With repeat off, a held key acts once, not on every key repeat.
    if (ImGui::IsKeyPressed(GLFW_KEY_TAB, false)) view.showPanel = !view.showPanel;
    if (ImGui::IsKeyPressed(GLFW_KEY_SPACE, false)) view.still = !view.still;
    if (ImGui::IsKeyPressed(GLFW_KEY_B, false)) view.mode = NextViewMode(view.mode);
    if (ImGui::IsKeyPressed(GLFW_KEY_L, false)) view.reloadRequest = true;
    if (ImGui::IsKeyPressed(GLFW_KEY_T, false)) view.tapRequest = true;
    if (ImGui::IsKeyPressed(GLFW_KEY_V, false)) view.recordToggle = true;
    if (ImGui::IsKeyPressed(GLFW_KEY_S, false)) view.screenshotRequests.push_back(NextScreenshotName());
    if (ImGui::IsKeyPressed(GLFW_KEY_C, false)) host.SetChecking(!host.Checking());
    // For example, a custom colour (-1) goes to black (0), checker (1) to grey (2), and grey (2)
    // back to black.
    if (ImGui::IsKeyPressed(GLFW_KEY_G, false)) view.background = kBackgrounds[(BackgroundIndex(view.background) + 1) % 3];
    if (ImGui::IsKeyPressed(GLFW_KEY_ESCAPE, false) || ImGui::IsKeyPressed(GLFW_KEY_Q, false)) view.quit = true;
}

render::Status DrawHostPanel(LiveHost& host, const PanelFacts& facts, ViewState& view, ParamPanelState& params,
                             Motion& motion) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    // Narrow enough on a small window to leave the picture's middle free.
    const float width = std::min(380.0f, std::max(270.0f, io.DisplaySize.x * 0.42f));
    // FirstUseEver sets this only on the window's first appearance, so a size the user drags
    // stays. The height keeps an 8-pixel margin above and below.
    ImGui::SetNextWindowSize(ImVec2(width, std::min(560.0f, io.DisplaySize.y - 16)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    // The same ImGui window (###host) whatever the plug-in: it keeps its
    // place and size across reloads.
    char title[160];
    // Only the part after ### is ImGui's ID; the shown name before it may change.
    std::snprintf(title, sizeof title, "%s###host", host.Loaded() ? host.PluginName().c_str() : "no plug-in");
    ImGui::Begin(title);
    // Wrapped: the panel may be narrow.
    ImGui::TextWrapped("%dx%d, %s", host.Width(), host.Height(), facts.source->c_str());
    ImGui::Text("frame %.1f ms, %.1f fps", facts.frameMs, facts.fps);
    if (host.ProcessGpuMs() >= 0)
        ImGui::Text("process %.1f ms, GPU %.1f ms", host.ProcessCpuMs(), host.ProcessGpuMs());
    else
        ImGui::Text("process %.1f ms", host.ProcessCpuMs());
    if (facts.passCapture) {
        PassTimes& times = *facts.passTimes;
        facts.passCapture->Latest(&times);
        // count 0 means no averages have come yet.
        ImGui::TextDisabled(times.count == 0 ? "GPU pass times: after 30 frames"
                                             : "GPU pass times, ms (30-frame averages):");
        for (int i = 0; i < times.count; ++i) {
            // Three to a row: i % 3 of 0 starts a line, 1 sits at x 118, and 2 at 228.
            if (i % 3 != 0) ImGui::SameLine(float(i % 3) * 110.0f + 8.0f);
            ImGui::Text("%s %.2f", times.names[i], times.ms[i]);
        }
    }
    const headless::GlObjectCounts& c = facts.objects;
    ImGui::TextWrapped("GL objects: %d textures, %d framebuffers, %d buffers, %d vertex arrays, %d programs, "
                       "%d queries, %d samplers",
                       c.textures, c.framebuffers, c.buffers, c.vertexArrays, c.programs, c.queries, c.samplers);

    bool check = host.Checking();
    if (ImGui::Checkbox("check the GL state contract [C]", &check)) host.SetChecking(check);
    // With no broken rules, "contract kept" shows only while checking is on.
    if (host.Violations() == 0) {
        if (check) ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.4f, 1), "contract kept");
    } else {
        ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "%ld broken rules; the latest:", host.Violations());
        for (const std::string& line : host.LatestViolations())
            ImGui::TextWrapped("  %s", line.c_str());
    }

    ImGui::Checkbox("still [Space]", &view.still);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    if (ImGui::BeginCombo("view [B]", ViewModeName(view.mode))) {
        for (ViewMode m : {ViewMode::kEffect, ViewMode::kInput, ViewMode::kSplit})
            if (ImGui::Selectable(ViewModeName(m), m == view.mode)) view.mode = m;
        ImGui::EndCombo();
    }
    if (ImGui::Button("screenshot [S]")) view.screenshotRequests.push_back(NextScreenshotName());
    ImGui::SameLine();
    const int bg = BackgroundIndex(view.background);
    ImGui::SetNextItemWidth(90);
    if (ImGui::BeginCombo("[G]", bg >= 0 ? kBackgroundNames[bg] : "colour")) {
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(kBackgroundNames[i], i == bg)) view.background = kBackgrounds[i];
        ImGui::EndCombo();
    }

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 100);
    InputString("##snapshot", &view.snapshotPath);
    ImGui::SameLine();
    if (ImGui::Button("save")) view.saveRequest = true;
    ImGui::SameLine();
    if (ImGui::Button("load")) view.loadRequest = true;

    if (ImGui::Button("reload [L]")) view.reloadRequest = true;
    ImGui::SameLine();
    ImGui::TextDisabled("%s%s", facts.watching ? "watching " : "", facts.pluginFile->c_str());
    if (!facts.loadError->empty())
        ImGui::TextColored(ImVec4(1, 0.35f, 0.3f, 1), "%s", facts.loadError->c_str());

    float bpm = float(motion.Tempo().Bpm());
    ImGui::SetNextItemWidth(120);
    if (ImGui::DragFloat("BPM", &bpm, 0.25f, 20, 300, "%.2f")) motion.Tempo().SetBpm(bpm, facts.seconds);
    ImGui::SameLine();
    if (ImGui::Button("tap [T]")) view.tapRequest = true;
    ImGui::SameLine();
    // The bar, four beats, the current one lit.
    const int beat = int(motion.Tempo().BarPhase(facts.seconds) * 4) % 4;
    for (int b = 0; b < 4; ++b) {
        ImGui::SameLine();
        ImGui::TextColored(b == beat ? ImVec4(1, 0.8f, 0.3f, 1) : ImVec4(0.4f, 0.4f, 0.4f, 1), b == 0 ? "|" : ".");
    }

    // The record controls appear only when --record gave a file.
    if (!facts.recordPath->empty()) {
        if (ImGui::Button(facts.recording ? "stop recording [V]" : "record [V]")) view.recordToggle = true;
        ImGui::SameLine();
        if (facts.recording)
            ImGui::TextColored(ImVec4(1, 0.3f, 0.3f, 1), "REC %ld frames", facts.recordedFrames);
        else
            ImGui::TextDisabled("%s", facts.recordPath->c_str());
    }

    if (!view.message.empty()) ImGui::TextWrapped("%s", view.message.c_str());
    ImGui::Separator();
    render::Status status;
    // With no plug-in loaded, the parameters are not drawn and the default Status is returned.
    if (host.Loaded() && ImGui::CollapsingHeader("parameters", ImGuiTreeNodeFlags_DefaultOpen))
        status = DrawParamPanel(host, params, motion, facts.seconds);
    // Reached on every path after Begin, so each Begin has its End.
    ImGui::End();
    return status;
}

}  // namespace live
