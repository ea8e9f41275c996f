/*
 * Turns user text into parameter settings using a table already read from the plug-in. FindParam
 * picks the parameter, ResolveValue turns the value text into the float and shown text that code 8
 * needs, and ResolveSetting joins the two for a NAME=VALUE string. The file-local helpers handle
 * name folding, trimming, item indexes and the lists quoted in error messages.
 */
#include "headless/param_table.h"

#include <cctype>

#include "headless/cli_parse.h"

namespace headless {
namespace {

// Folding maps one character to one, so only strings of equal length can match: "rim3d" never
// finds "Rim 3D".
char Fold(char c) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c == '_' ? ' ' : c;
}

// Labels come from C identifiers as often as from prose, so "motion mode",
// "Motion_Mode" and "MOTION MODE" are all the same name.
bool SameName(const std::string& a, const std::string& b) {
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

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Digits only: "+1", "-0" and " 1" are not how anyone writes an item index,
// so they are read as labels and refused.
bool ParseIndex(const std::string& s, size_t count, size_t* out) {
    if (s.empty() || count == 0) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    long v = 0;
    if (!ParseLong(s, 0, static_cast<long>(count) - 1, &v)) return false;
    *out = static_cast<size_t>(v);
    return true;
}

std::string ItemList(const ParamInfo& p) {
    std::string s;
    for (size_t i = 0; i < p.items.size(); ++i)
        s += (i ? ", " : "") + std::to_string(i) + " \"" + p.items[i].label + "\"";
    return s;
}

std::string NameList(const std::vector<ParamInfo>& params) {
    std::string s;
    for (const ParamInfo& p : params) s += (s.empty() ? "" : ", ") + p.name;
    return s;
}

// Always true, so each success can be a single `return Accept(...)`.
bool Accept(float value, const std::string& shown, ParamSetting* out) {
    out->value = value;
    out->shown = shown;
    return true;
}

}  // namespace

std::string KindName(const ParamInfo& p) {
    switch (p.type) {
        case ffgl::kParamOption: return "option";
        case ffgl::kParamBoolean: return "boolean";
        case ffgl::kParamEvent: return "event";
        case ffgl::kParamText: return "text";
        case ffgl::kParamFile: return "file";
        case ffgl::kParamBuffer: return "buffer";
        // Standard, integer, colour, position and every unknown type take a number.
        default: return "range";
    }
}

// Exact matches are tried over every parameter first, so an exact match on a later one wins over a
// folded match on an earlier one; with "mode" and "Mode", the key "Mode" finds the second.
const ParamInfo* FindParam(const std::vector<ParamInfo>& params, const std::string& key) {
    for (const ParamInfo& p : params)
        if (p.name == key || (!p.displayName.empty() && p.displayName == key)) return &p;
    for (const ParamInfo& p : params)
        if (SameName(p.name, key) || (!p.displayName.empty() && SameName(p.displayName, key))) return &p;
    return nullptr;
}

bool ResolveValue(const ParamInfo& p, const std::string& raw, OutOfRange rule, ParamSetting* out,
                  std::string* error) {
    const std::string text = Trim(raw);
    // Index and name are filled even when resolution fails, and any warning from an earlier call
    // is cleared.
    out->index = p.index;
    out->name = p.name;
    out->warning.clear();
    double number = 0;
    // Parsed before the switch because booleans and number types both fall through to the
    // out-of-range rule with this number.
    const bool is_number = ParseDouble(text, &number);
    std::string stray;  // why a number is not one the parameter declares
    switch (p.type) {
        case ffgl::kParamOption: {
            // Labels come before indexes: if item 0 is labelled "2", "2" selects item 0, not item
            // 2.
            for (const ParamItem& item : p.items)
                if (SameName(item.label, text)) return Accept(item.value, item.label, out);
            size_t i = 0;
            if (ParseIndex(text, p.items.size(), &i)) return Accept(p.items[i].value, p.items[i].label, out);
            *error = p.name + " has no item '" + text + "' (items: " + ItemList(p) + ")";
            return false;
        }
        case ffgl::kParamBoolean:
        case ffgl::kParamEvent: {
            const std::string t = Lower(text);
            if (t == "on" || t == "true" || t == "yes" || t == "1") return Accept(1, "on", out);
            if (t == "off" || t == "false" || t == "no" || t == "0") return Accept(0, "off", out);
            stray = p.name + " is a " + KindName(p) + ": '" + text +
                    "' is not one of on, off, true, false, yes, no, 1, 0";
            // A number such as "0.5" is not refused here; it leaves the switch and goes to the
            // out-of-range rule.
            if (!is_number) {
                *error = stray;
                return false;
            }
            break;
        }
        case ffgl::kParamText:
        case ffgl::kParamFile:
        case ffgl::kParamBuffer:
            *error = p.name + " is a " + KindName(p) + " parameter, which cannot be set from the command line";
            return false;
        default:
            if (!is_number) {
                *error = p.name + " takes a number";
                if (p.hasRange) *error += " from " + FormatNumber(p.min) + " to " + FormatNumber(p.max);
                *error += ", not '" + text + "'";
                return false;
            }
            // Judged as the float the plug-in receives: the range's ends are floats
            // too, so "0.2" is inside a range that starts at 0.2f.
            if (!p.hasRange || (static_cast<float>(number) >= p.min && static_cast<float>(number) <= p.max))
                return Accept(static_cast<float>(number), FormatNumber(number), out);
            stray = p.name + "=" + text + " is outside its range " + FormatNumber(p.min) + " to " + FormatNumber(p.max);
            break;
    }
    // Only booleans, events and number types with a numeric stray value reach this point.
    if (rule == OutOfRange::kRefuse) {
        *error = stray;
        return false;
    }
    out->warning = stray;
    // With kSend a boolean given "0.5" sends 0.5f, shows "0.5" and carries the stray message as
    // its warning.
    return Accept(static_cast<float>(number), FormatNumber(number), out);
}

bool ResolveSetting(const std::vector<ParamInfo>& params, const std::string& assignment, OutOfRange rule,
                    ParamSetting* out, std::string* error) {
    // The split is at the first '=', so "a=b=c" is key "a" and value "b=c". Text without '=' gives
    // an empty key and is refused.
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
    return ResolveValue(*p, assignment.substr(eq + 1), rule, out, error);
}

}  // namespace headless
