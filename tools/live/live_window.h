// nacrel-live's window: GLFW with an OpenGL 4.1 core context, the host GL
// table loaded through it, and Dear ImGui on top. One frame of drawing is
// BeginFrame, ImGui calls, EndFrame.
#pragma once

#include <string>

#include "render/status.h"

struct GLFWwindow;

namespace live {

class LiveWindow {
public:
    LiveWindow() = default;
    ~LiveWindow();  // ImGui's back-ends, the window and GLFW, in that order
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // `vsync` off for unattended runs, which go as fast as they can.
    render::Status Open(int width, int height, bool vsync);

    // The drawable size in pixels; 0x0 while minimised.
    void FramebufferSize(int* width, int* height) const;
    bool ShouldClose() const;
    void PollEvents();
    void WaitEvents(double seconds);
    // Asks for a new size and waits (briefly) for the window system's answer,
    // so what follows sees it; false when it gave another size.
    bool ResizeTo(int width, int height, int* got_width, int* got_height);

    void BeginFrame();
    // Clears the window, draws ImGui's lists and shows the frame.
    void EndFrame(int width, int height);

    GLFWwindow* Handle() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
    bool glfw_ = false, imgui_ = false, imgui_gl_ = false, imgui_glfw_ = false;
};

}  // namespace live
