// A loaded FFGL plug-in, seen only through its exported C functions.
//
// Every function code of the FFGL 2.x interface has a typed wrapper that builds
// the input the way a host does and decodes the result (float bits, pointers,
// string buffers). Wrappers never crash on a failed load: with no plugMain they
// fail like a plug-in that answered FF_FAIL. LastError() says why the latest
// wrapper returned a failure, for test messages.
//
// "Global" codes are sent with a null instance (plugin_global.cpp); "instance"
// codes take the pointer returned by Instantiate (plugin_instance.cpp). Loading,
// the raw entry and the decoding of answers live in plugin.cpp.
//
// Link ffgl_headless and include the library's headers as "headless/<name>.h".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ffgl_abi.h"

namespace headless {

class Plugin {
public:
    // dlopens `path` (RTLD_NOW | RTLD_LOCAL) and resolves plugMain and
    // SetLogCallback. Returns null and fills *error when the library cannot be
    // loaded or has no plugMain; a missing SetLogCallback is allowed (see
    // HasSetLogCallback).
    static std::unique_ptr<Plugin> Load(const std::string& path, std::string* error);
    // How a tool loads a file a user names (plugin_file.cpp, POSIX only):
    // only a regular file (a FIFO, device or folder is refused unopened or
    // unread) that is a whole ELF shared object of this machine's class, and
    // from a private copy made and checked again before dlopen. A file cut
    // short (a build still writing it) is refused here: the dynamic loader
    // maps it without complaint and the first touch past its end is SIGBUS.
    // The copy is a new name, so the loader cannot hand back an image it has
    // for the path; it is removed once loaded. Errors read "cannot load
    // plug-in 'PATH': why", of the path asked for.
    static std::unique_ptr<Plugin> LoadPrivateCopy(const std::string& path, std::string* error);
    ~Plugin();  // dlclose
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& LastError() const { return last_error_; }

    // Raw entry, for bad-input tests. Returns FF_FAIL when there is no plugMain.
    ffgl::FFMixed Call(uint32_t code, ffgl::FFMixed input, void* instance);
    uint32_t CallUInt(uint32_t code, uint32_t input, void* instance);

    // Where plugMain lies: tells the plug-in's own code from other modules'.
    const void* EntryAddress() const { return reinterpret_cast<const void*>(plug_main_); }

    bool HasSetLogCallback() const { return set_log_callback_ != nullptr; }
    bool SetLogCallback(ffgl::LogFn log);

    // ------------------------------------------------------------- global
    std::optional<ffgl::PluginInfoStruct> Info();                  // 0
    std::optional<ffgl::PluginExtendedInfoStruct> ExtendedInfo();  // 13 (strings owned by the plug-in)
    uint32_t Initialise();                                         // 34
    uint32_t Deinitialise();                                       // 2
    uint32_t Capability(uint32_t capability);                      // 10, raw answer
    std::optional<std::string> ShortName();                        // 33

    std::optional<uint32_t> NumParameters();                                      // 4
    std::optional<std::string> ParameterName(uint32_t index);                     // 5
    std::optional<float> ParameterDefault(uint32_t index);                        // 6
    std::optional<uint32_t> ParameterType(uint32_t index);                        // 15
    std::optional<uint32_t> ParameterUsage(uint32_t index);                       // 32
    std::optional<ffgl::RangeStruct> ParameterRange(uint32_t index);              // 41
    std::optional<uint32_t> NumParameterElements(uint32_t index);                 // 31
    std::optional<std::string> ParameterElementName(uint32_t index, uint32_t element);  // 35
    std::optional<float> ParameterElementValue(uint32_t index, uint32_t element);       // 36
    std::optional<uint32_t> NumFileParameterExtensions(uint32_t index);                 // 43
    std::optional<std::string> FileParameterExtension(uint32_t index, uint32_t ext);    // 44
    std::optional<uint32_t> NumElementSeparators(uint32_t index);                       // 47
    std::optional<uint32_t> SeparatorElementIndex(uint32_t index, uint32_t separator);  // 48
    // 50: the plug-in writes at most maxToWrite characters and no terminator.
    // The host's buffer carries guard bytes past maxToWrite: a plug-in that
    // writes beyond it gets nullopt and LastError() says so.
    std::optional<std::string> ParameterGroup(uint32_t index, uint32_t maxToWrite = 255);
    // 42: fills *thumb (rgbaPixelBuffer null = size query); raw result.
    uint32_t Thumbnail(ffgl::GetThumbnailStruct* thumb);

    // ------------------------------------------------------------- instances
    // 18: the host's context must be current. Null on failure (null or the
    // FF_FAIL pointer, both count).
    void* Instantiate(const ffgl::FFGLViewportStruct& viewport);
    uint32_t Deinstantiate(void* instance);  // 19

    uint32_t Process(void* instance, const ffgl::ProcessOpenGLStruct& frame);  // 17
    // 17 with the inputs given as a list (pointers built here) and the host FBO.
    uint32_t Process(void* instance, const std::vector<ffgl::FFGLTextureStruct>& inputs, uint32_t hostFbo);

    uint32_t SetTime(void* instance, double seconds);                                 // 20
    uint32_t SetBeatInfo(void* instance, float bpm, float barPhase);                  // 38
    uint32_t SetHostInfo(void* instance, const char* name, const char* version);      // 39
    uint32_t SetSampleRate(void* instance, uint32_t rate);                            // 40
    uint32_t Resize(void* instance, const ffgl::FFGLViewportStruct& viewport);        // 23
    uint32_t Connect(void* instance);                                                 // 21
    uint32_t Disconnect(void* instance);                                              // 22
    uint32_t InputStatus(void* instance, uint32_t input);                             // 16
    uint32_t EnableCapability(void* instance, uint32_t capability);                   // 49

    uint32_t SetParameter(void* instance, uint32_t index, float value);                          // 8
    std::optional<float> GetParameter(void* instance, uint32_t index);                           // 9
    uint32_t SetParameterElementValue(void* instance, uint32_t index, uint32_t element, float v);  // 37
    std::optional<std::string> ParameterDisplay(void* instance, uint32_t index);                  // 7
    // 51: same buffer rules as ParameterGroup.
    std::optional<std::string> ParameterDisplayName(void* instance, uint32_t index, uint32_t maxToWrite = 255);
    // 45: raw answer (1 visible); the instance may be null (global form).
    uint32_t ParameterVisibility(void* instance, uint32_t index);
    // 46: count query first, then a buffer of that size.
    std::optional<std::vector<ffgl::ParamEventStruct>> ParameterEvents(void* instance);

private:
    Plugin() = default;
    std::optional<std::string> PointerString(uint32_t code, ffgl::FFMixed input, void* instance);
    std::optional<uint32_t> CountResult(uint32_t code, uint32_t input, void* instance);
    std::optional<float> FloatResult(uint32_t code, ffgl::FFMixed input, void* instance);
    std::optional<std::string> BufferString(uint32_t code, void* instance, uint32_t index, uint32_t maxToWrite);
    uint32_t Result(uint32_t code, ffgl::FFMixed input, void* instance);

    std::string path_;
    void* handle_ = nullptr;
    ffgl::PlugMainFn plug_main_ = nullptr;
    ffgl::SetLogCallbackFn set_log_callback_ = nullptr;
    std::string last_error_;
};

// The parameter-type code's name as shown to users ("standard", "option", ...),
// or "type N" for codes this host does not know.
std::string ParameterTypeName(uint32_t type);

// The 4-character id and the 16-character name of an info record as strings
// (neither field is nul-terminated).
std::string PluginIdString(const ffgl::PluginInfoStruct& info);
std::string PluginNameString(const ffgl::PluginInfoStruct& info);

// Whether the open file is a whole ELF shared object of this machine's class:
// every loadable segment and the section table lie within it. False with
// *why ("it is not a whole plug-in: ...") otherwise. POSIX only.
bool ElfLooksWhole(int fd, std::string* why);

}  // namespace headless
