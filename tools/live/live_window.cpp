/*
 * Opens a GLFW window with an OpenGL 4.1 core context, loads the host GL table through GLFW's
 * lookup, and starts Dear ImGui's GLFW and OpenGL 3 back-ends on it. Each step sets its flag only
 * once it has succeeded, so the destructor tears down just what came up, in reverse order, even
 * after Open failed partway. GLFW's error callback keeps the last message in a file-level string
 * that Open's failures quote.
 */
#include "live/live_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "headless/host_gl.h"

namespace live {
namespace {

using render::Fail;
using render::Status;

// Written by GlfwError and read by Open after a failed call; only the latest message is kept.
std::string g_glfw_error;

void GlfwError(int, const char* text) { g_glfw_error = text ? text : "unknown GLFW error"; }

// Adapts GLFW's function-pointer type to the void* that LoadHostGL's lookup returns.
void* GlfwLookup(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

}  // namespace

Status LiveWindow::Open(int width, int height, bool vsync) {
    // Installed before glfwInit, so a failing init already leaves its reason in g_glfw_error.
    glfwSetErrorCallback(GlfwError);
    if (!glfwInit())
        return Fail(render::kExitEnvironment, "cannot open a window: " + g_glfw_error +
                                                  " (no display? run it under xvfb-run -a)");
    glfw_ = true;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // The window gets exactly the pixel size asked for, not one scaled by the monitor's content
    // scale.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, "nacrel-live", nullptr, nullptr);
    if (window_ == nullptr)
        return Fail(render::kExitEnvironment, "no OpenGL 4.1 core context for a window: " + g_glfw_error);
    // The swap interval and the GL lookups both act on the current context, so it must be made
    // current first.
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(vsync ? 1 : 0);
    std::string error;
    if (headless::LoadHostGL(&error, GlfwLookup) == nullptr)
        return Fail(render::kExitEnvironment, "GL entry points: " + error);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    imgui_glfw_ = ImGui_ImplGlfw_InitForOpenGL(window_, true);
    // The && chain stops at the first failure, so imgui_gl_ is true only when init and
    // device-object creation both succeeded.
    imgui_gl_ = imgui_glfw_ && ImGui_ImplOpenGL3_Init("#version 410 core") && ImGui_ImplOpenGL3_CreateDeviceObjects();
    if (!imgui_gl_) return Fail(render::kExitEnvironment, "the panel's OpenGL 3 back-end did not start");
    // One empty frame: the back-end's buffers come to life at their first
    // binding, and should be counted as the host's from the start.
    BeginFrame();
    ImGui::Render();
    // Drawn without a swap, so nothing is shown; this only brings the back-end's objects into
    // being.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return Status::Ok();
}

LiveWindow::~LiveWindow() {
    if (imgui_gl_) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_glfw_) ImGui_ImplGlfw_Shutdown();
    if (imgui_) ImGui::DestroyContext();
    if (window_ != nullptr) glfwDestroyWindow(window_);
    if (glfw_) glfwTerminate();
}

void LiveWindow::FramebufferSize(int* width, int* height) const { glfwGetFramebufferSize(window_, width, height); }

bool LiveWindow::ShouldClose() const { return glfwWindowShouldClose(window_); }

void LiveWindow::PollEvents() { glfwPollEvents(); }

void LiveWindow::WaitEvents(double seconds) { glfwWaitEventsTimeout(seconds); }

bool LiveWindow::ResizeTo(int width, int height, int* got_width, int* got_height) {
    glfwSetWindowSize(window_, width, height);
    int w = 0, h = 0;
    // At most 200 rounds with 10 ms waits, about 2 s in all. The framebuffer size is compared, not
    // the window size, because that is the size drawing uses.
    for (int i = 0; i < 200; ++i) {
        glfwPollEvents();
        glfwGetFramebufferSize(window_, &w, &h);
        if (w == width && h == height) break;
        glfwWaitEventsTimeout(0.01);
    }
    *got_width = w;
    *got_height = h;
    return w == width && h == height;
}

void LiveWindow::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void LiveWindow::EndFrame(int width, int height) {
    ImGui::Render();
    const headless::HostGL& gl = headless::GL();
    // Binds the window's own framebuffer over its full size, whatever framebuffer and viewport
    // earlier drawing left.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Opaque black clears the window, then the clear colour goes back to GL's default of 0,0,0,0,
    // as the host's drawing is checked to leave the context in the state the contract wants.
    gl.ClearColor(0, 0, 0, 0);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window_);
}

}  // namespace live
