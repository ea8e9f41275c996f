// A plug-in's parameters as the user sees them, and the rules that turn a
// `--set Name=Value` into the index and float a host sends with code 8.
//
// Pure data and text: the plug-in is asked once (host_session.h), and
// everything here can be checked without a GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct ParamItem {
    std::string label;
    float value = 0;
};

struct ParamInfo {
    uint32_t index = 0;
    std::string name;
    std::string displayName;  // may equal name
    uint32_t type = 10;       // FFGL parameter type code
    bool hasRange = false;
    float min = 0, max = 1;
    float defaultValue = 0;
    std::vector<ParamItem> items;  // option parameters
};

// What `--list-params` calls the kind: "option", "range", "boolean", ...
std::string KindName(const ParamInfo& p);

// By name or display name; exact first, then ignoring case with an underscore
// matching a space ("rim 3d" finds Rim_3D). Null when none matches.
const ParamInfo* FindParam(const std::vector<ParamInfo>& params, const std::string& key);

// One parameter setting, ready for code 8.
struct ParamSetting {
    uint32_t index = 0;
    float value = 0;
    std::string name;   // the parameter's name, for messages
    std::string shown;  // the value as the user meant it ("Mercury", "12.5")
};

// Resolves "Name=Value". Option values are an item label or an item index;
// booleans take on/off, true/false, yes/no, 1/0; everything else a number
// inside the parameter's range. On failure *error is a one-line message that
// lists what would have been accepted.
bool ResolveSetting(const std::vector<ParamInfo>& params, const std::string& assignment, ParamSetting* out,
                    std::string* error);
// The value part alone, for a parameter already found.
bool ResolveValue(const ParamInfo& p, const std::string& text, float* value, std::string* shown, std::string* error);

// One line per parameter: index, name, display name, kind, range or items
// (the default marked), default.
std::string FormatParamList(const std::vector<ParamInfo>& params);

// "%g"-style short number text.
std::string FormatNumber(double v);

}  // namespace render
