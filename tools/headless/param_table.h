// A plug-in's parameters as a host sees them, and the rules that turn a
// "Name=Value" typed by a user into the index and float a host sends with
// code 8.
//
// Pure data and text: the table is read from the plug-in once
// (param_query.h), and everything here works without a GL context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ffgl_abi.h"

namespace headless {

struct ParamItem {
    std::string label;
    float value = 0;
};

struct ParamInfo {
    uint32_t index = 0;
    std::string name;
    std::string displayName;  // code 51's answer; empty when there was no instance to ask
    uint32_t type = ffgl::kParamStandard;
    bool hasRange = false;
    float min = 0, max = 1;
    float defaultValue = 0;
    std::vector<ParamItem> items;  // option parameters
    std::string group;             // empty: none

    // What a user reads as the parameter's name.
    const std::string& Title() const { return displayName.empty() ? name : displayName; }
};

// The kind in command-line words: "option", "boolean", "event", "text",
// "file", "buffer", or "range" for every number-valued type.
std::string KindName(const ParamInfo& p);

// By name or display name; exact first, then ignoring case with an underscore
// matching a space ("rim 3d" finds Rim_3D). Null when none matches.
const ParamInfo* FindParam(const std::vector<ParamInfo>& params, const std::string& key);

// One parameter setting, ready for code 8.
struct ParamSetting {
    uint32_t index = 0;
    float value = 0;
    std::string name;     // the parameter's name, for messages
    std::string shown;    // the value as the user meant it ("Mercury", "on", "12.5")
    std::string warning;  // set when OutOfRange::kSend let a stray number through
};

// What to do with a number the parameter does not declare: outside its range,
// or a boolean that is neither 0 nor 1.
enum class OutOfRange {
    kRefuse,  // an error: a renderer sends only what the plug-in offers
    kSend,    // sent, with ParamSetting::warning saying why: a test host probes how the plug-in copes
};

// The value part for a parameter already found. Options take an item label
// (ignoring case, underscore for space) or an item index; booleans and events
// on/off, true/false, yes/no, 1/0; text, file and buffer parameters nothing
// (code 8 would carry a float where they expect a pointer); everything else a
// number. Surrounding blanks are ignored. On failure *error is one line that
// says what would have been accepted.
bool ResolveValue(const ParamInfo& p, const std::string& text, OutOfRange rule, ParamSetting* out,
                  std::string* error);

// "Name=Value": the parameter by FindParam, then its value by ResolveValue.
bool ResolveSetting(const std::vector<ParamInfo>& params, const std::string& assignment, OutOfRange rule,
                    ParamSetting* out, std::string* error);

}  // namespace headless
