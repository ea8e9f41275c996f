/*
 * Turns a plug-in's parameter list into what the command line needs: finding a parameter by a
 * loosely typed name, turning `Name=Value` text into the index, float and display text of one
 * setting, and printing the parameter table. ResolveSetting splits the assignment, finds the
 * parameter with FindParam, then passes the value text to ResolveValue, which branches on the type
 * code. Every failure builds its message from the parameter's items, its range or the list of
 * names. No state is kept between calls.
 */
#include "render/params.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace render {
namespace {

// FFGL parameter type codes (host/ffgl_abi.h has them too; the render tool's
// logic stays free of the plug-in headers so it can be tested on its own).
constexpr uint32_t kBoolean = 0, kEvent = 1, kBuffer = 12, kOption = 11, kFile = 14, kText = 100;

// Lower-cases one byte and turns an underscore into a space, so name comparisons treat "Rim_3D"
// and "rim 3d" alike; the unsigned char cast keeps tolower defined for bytes above 127.
char Fold(char c) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c == '_' ? ' ' : c;
}

bool SameName(const std::string& a, const std::string& b) {
    // Folding never changes a length, so strings of unequal size can never match, and the loop
    // below may index both strings at i.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Accepts only text that strtod reads to its very end, such as "12.5", "-3" or "1e2". Trailing
// junk ("12x"), overflow (errno set), infinities and NaN are refused, and *out is left untouched.
bool ParseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseIndex(const std::string& s, size_t count, size_t* out) {
    // Nine digits at most, so std::stoul cannot overflow; signs and spaces are refused. Example:
    // "3" with a count of 3 fails, because valid indices run from 0 to 2.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const size_t v = static_cast<size_t>(std::stoul(s));
    if (v >= count) return false;
    *out = v;
    return true;
}

std::string ItemList(const ParamInfo& p) {
    std::string s;
    for (size_t i = 0; i < p.items.size(); ++i) s += (i ? ", " : "") + std::to_string(i) + " \"" + p.items[i].label + "\"";
    return s;
}

std::string NameList(const std::vector<ParamInfo>& params) {
    std::string s;
    for (const ParamInfo& p : params) s += (s.empty() ? "" : ", ") + p.name;
    return s;
}

}  // namespace

// %g keeps six significant digits and drops trailing zeros: 12.5 gives "12.5", 1 gives "1" and
// 1234567 gives "1.23457e+06".
std::string FormatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string KindName(const ParamInfo& p) {
    switch (p.type) {
        case kOption: return "option";
        case kBoolean: return "boolean";
        case kEvent: return "event";
        case kText: return "text";
        case kFile: return "file";
        case kBuffer: return "buffer";
        // Any type code not listed above, including the struct's default of 10, counts as a range
        // parameter.
        default: return "range";
    }
}

const ParamInfo* FindParam(const std::vector<ParamInfo>& params, const std::string& key) {
    // The exact pass runs before the folded one, so an exact name wins. With parameters "Gain" and
    // "gain", the key "gain" finds the second, not the first folded match.
    for (const ParamInfo& p : params)
        if (p.name == key || p.displayName == key) return &p;
    for (const ParamInfo& p : params)
        if (SameName(p.name, key) || SameName(p.displayName, key)) return &p;
    return nullptr;
}

// The text is trimmed first, so " on " resolves like "on". The outputs are written only on
// success; on failure only *error is set.
bool ResolveValue(const ParamInfo& p, const std::string& raw, float* value, std::string* shown, std::string* error) {
    const std::string text = Trim(raw);
    switch (p.type) {
        case kOption: {
            // Labels are tried before indices, so when the text is "2" an item labelled "2" wins
            // over the item at index 2.
            for (const ParamItem& item : p.items)
                if (SameName(item.label, text)) {
                    *value = item.value;
                    *shown = item.label;
                    return true;
                }
            size_t i = 0;
            if (ParseIndex(text, p.items.size(), &i)) {
                *value = p.items[i].value;
                *shown = p.items[i].label;
                return true;
            }
            *error = p.name + " has no item '" + text + "' (items: " + ItemList(p) + ")";
            return false;
        }
        case kBoolean:
        case kEvent: {
            std::string t;
            // Bytes are lower-cased so "ON", "True" and "YES" are accepted. Events take the same
            // words as booleans.
            for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (t == "on" || t == "true" || t == "yes" || t == "1") {
                *value = 1;
                *shown = "on";
                return true;
            }
            if (t == "off" || t == "false" || t == "no" || t == "0") {
                *value = 0;
                *shown = "off";
                return true;
            }
            *error = p.name + " is a " + KindName(p) + ": '" + text + "' is not one of on, off, true, false, yes, no, 1, 0";
            return false;
        }
        case kText:
        case kFile:
        case kBuffer:
            *error = p.name + " is a " + KindName(p) + " parameter, which cannot be set from the command line";
            return false;
        // Range parameters and any unlisted type code. Without hasRange any finite number passes.
        // With it the bounds are inclusive: for min 0 and max 1, "0" and "1" pass and "1.01"
        // fails. The value is stored as a float, while shown is formatted from the double.
        default: {
            double v = 0;
            if (!ParseNumber(text, &v)) {
                *error = p.name + " takes a number";
                if (p.hasRange) *error += " from " + FormatNumber(p.min) + " to " + FormatNumber(p.max);
                *error += ", not '" + text + "'";
                return false;
            }
            if (p.hasRange && (v < p.min || v > p.max)) {
                *error = p.name + "=" + text + " is outside its range " + FormatNumber(p.min) + " to " + FormatNumber(p.max);
                return false;
            }
            *value = static_cast<float>(v);
            *shown = FormatNumber(v);
            return true;
        }
    }
}

bool ResolveSetting(const std::vector<ParamInfo>& params, const std::string& assignment, ParamSetting* out,
                    std::string* error) {
    // The split is at the first '=', so a value may itself contain '='. With no '=' the key is
    // empty, and the function returns before substr(eq + 1) is reached.
    const size_t eq = assignment.find('=');
    const std::string key = eq == std::string::npos ? "" : Trim(assignment.substr(0, eq));
    if (key.empty()) {
        *error = "--set takes NAME=VALUE, not '" + assignment + "'";
        return false;
    }
    const ParamInfo* p = FindParam(params, key);
    if (p == nullptr) {
        *error = "no parameter named '" + key + "' (parameters: " + NameList(params) + ")";
        return false;
    }
    // index and name are filled before the value is checked, so after a failure *out holds a
    // partial setting.
    out->index = p->index;
    out->name = p->name;
    return ResolveValue(*p, assignment.substr(eq + 1), &out->value, &out->shown, error);
}

std::string FormatParamList(const std::vector<ParamInfo>& params) {
    std::string s;
    char line[160];
    for (const ParamInfo& p : params) {
        const std::string shown = p.displayName.empty() || p.displayName == p.name ? "" : "\"" + p.displayName + "\"";
        // Fixed-width columns keep the rows lined up: the index is right-aligned in 3, and name,
        // display name and kind are padded to 16, 16 and 8. snprintf cuts a row at 159 bytes.
        std::snprintf(line, sizeof line, "%3u  %-16s %-16s %-8s ", p.index, p.name.c_str(), shown.c_str(),
                      KindName(p).c_str());
        s += line;
        if (p.type == kOption) {
            s += "items:";
            for (size_t i = 0; i < p.items.size(); ++i) {
                s += (i ? ", " : " ") + std::to_string(i) + " \"" + p.items[i].label + "\"";
                // Exact float comparison: an item is starred only when its value equals the
                // default, so no item or several items may be starred.
                if (p.items[i].value == p.defaultValue) s += "*";
            }
            s += "  (* default)";
        } else if (p.type == kBoolean || p.type == kEvent) {
            s += "default ";
            // Booleans and events print as on when the default is 0.5 or more.
            s += p.defaultValue >= 0.5f ? "on" : "off";
        } else {
            if (p.hasRange) s += FormatNumber(p.min) + " to " + FormatNumber(p.max) + "  ";
            s += "default " + FormatNumber(p.defaultValue);
        }
        s += "\n";
    }
    return s;
}

}  // namespace render
