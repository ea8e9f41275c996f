#include "render/param_snapshot.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "headless/cli_parse.h"
#include "headless/pending_file.h"
#include "headless/text_file.h"

namespace render {
namespace {

using Json = nlohmann::ordered_json;

// A snapshot holds a few hundred bytes; anything near this is not one.
constexpr size_t kMaxSnapshotBytes = size_t(1) << 20;

// The nearest item: a host may hand back a value that is not exactly an item's.
const headless::ParamItem* NearestItem(const headless::ParamInfo& p, float value) {
    const headless::ParamItem* best = nullptr;
    for (const headless::ParamItem& item : p.items)
        if (best == nullptr || std::fabs(item.value - value) < std::fabs(best->value - value)) best = &item;
    return best;
}

// "[json.exception.parse_error.101] parse error at line 2, column 7: ..."
// without the bracketed tag.
std::string ParseErrorText(const std::exception& e) {
    std::string text = e.what();
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find("] ");
        if (close != std::string::npos) text.erase(0, close + 2);
    }
    return text;
}

// Reads a snapshot as it is parsed (no document is built): the top level is
// an object, its "parameters" member an object of strings, numbers and
// booleans; other members may hold anything. A name given twice in one
// object is refused (JSON would silently keep the last), numbers keep the
// text they were written with, and a string that reads as a number is
// refused, so "0x10" cannot pass for one.
class SnapshotReader : public nlohmann::json_sax<Json> {
public:
    explicit SnapshotReader(std::vector<std::string>* settings) : settings_(settings) {}
    bool Found() const { return found_; }
    const std::string& Error() const { return error_; }

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool v) override { return Scalar(v ? "on" : "off"); }
    bool number_integer(number_integer_t v) override { return Scalar(std::to_string(v).c_str()); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(std::to_string(v).c_str()); }
    bool number_float(number_float_t v, const string_t& text) override {
        if (!std::isfinite(v)) return Refuse("the value of \"" + key_ + "\" is not a finite number");
        return Scalar(text.c_str());
    }
    bool string(string_t& v) override {
        if (InParameters()) {
            double ignored = 0;
            if (headless::ParseDouble(v, &ignored))
                return Refuse("the value of \"" + key_ + "\" is the text \"" + v +
                              "\": a number is written without quotes, an item by its label");
            settings_->push_back(key_ + "=" + v);
            return true;
        }
        return Scalar(nullptr, /*other_text=*/true);
    }
    bool binary(binary_t&) override { return Refuse("binary data"); }
    bool start_object(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        if (!keys_.back().insert(name).second) return Refuse("\"" + name + "\" appears twice in one object");
        key_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return Refuse(ParseErrorText(e));
    }

private:
    // Where the value about to be read sits.
    bool AtTop() const { return objects_.empty(); }
    bool InParameters() const { return parameters_depth_ > 0 && objects_.size() == size_t(parameters_depth_); }
    bool ParametersComing() const { return objects_.size() == 1 && objects_[0] && key_ == "parameters"; }

    // `value`: the setting's text, or null for a value a parameter cannot take.
    bool Scalar(const char* value, bool other_text = false) {
        if (AtTop()) return Refuse("a snapshot is a JSON object");
        if (ParametersComing()) return Refuse("\"parameters\" is not an object");
        if (!InParameters()) return true;
        if (value == nullptr || other_text) return NotAValue();
        settings_->push_back(key_ + "=" + value);
        return true;
    }
    bool Open(bool object) {
        if (AtTop() && !object) return Refuse("a snapshot is a JSON object");
        if (InParameters()) return NotAValue();
        if (ParametersComing()) {
            if (!object) return Refuse("\"parameters\" is not an object");
            if (found_) return Refuse("\"parameters\" appears twice in one object");
            found_ = true;
            parameters_depth_ = 2;
        }
        objects_.push_back(object);
        keys_.emplace_back();
        return true;
    }
    bool Close() {
        objects_.pop_back();
        keys_.pop_back();
        if (objects_.size() < size_t(parameters_depth_)) parameters_depth_ = -1;
        return true;
    }
    bool NotAValue() { return Refuse("the value of \"" + key_ + "\" is not a string, number, true or false"); }
    bool Refuse(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    std::vector<std::string>* settings_;
    std::vector<bool> objects_;                // open containers: true for an object
    std::vector<std::set<std::string>> keys_;  // the names seen in each
    std::string key_;                          // the latest name
    int parameters_depth_ = 0;                 // 2 while inside "parameters"; -1 after it
    bool found_ = false;
    std::string error_;
};

// The float as the shortest number that reads back as the same float: 0.4f
// is written 0.4 (not 0.400000006), 12.0f is written 12.
Json ShortestNumber(float value) {
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0f)
        return static_cast<long long>(value);
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return std::strtod(buf, nullptr);
}

}  // namespace

std::string SnapshotJson(const std::string& plugin_name, const std::vector<headless::ParamInfo>& params,
                         const std::vector<float>& values) {
    Json parameters = Json::object();
    for (size_t i = 0; i < params.size() && i < values.size(); ++i) {
        const headless::ParamInfo& p = params[i];
        if (p.type == ffgl::kParamOption && !p.items.empty()) {
            parameters[p.name] = NearestItem(p, values[i])->label;
        } else if (p.type == ffgl::kParamBoolean) {
            parameters[p.name] = values[i] >= 0.5f;
        } else if (p.type == ffgl::kParamEvent || p.type == ffgl::kParamText || p.type == ffgl::kParamFile ||
                   p.type == ffgl::kParamBuffer) {
            continue;
        } else if (std::isfinite(values[i])) {
            parameters[p.name] = ShortestNumber(values[i]);
        }
        // A value that is not finite is left out: JSON has no NaN, and the
        // parameter keeps its default when the file is read.
    }
    Json file = Json::object();
    file["plugin"] = plugin_name;
    file["parameters"] = std::move(parameters);
    // Names that are not UTF-8 are written with U+FFFD rather than failing.
    return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool ParseSnapshot(const std::string& text, std::vector<std::string>* settings, std::string* error) {
    std::vector<std::string> parsed;
    SnapshotReader reader(&parsed);
    if (!Json::sax_parse(text, &reader) || !reader.Error().empty()) {
        *error = reader.Error().empty() ? "not JSON" : reader.Error();
        return false;
    }
    if (!reader.Found()) {
        *error = "no \"parameters\" object";
        return false;
    }
    *settings = std::move(parsed);
    return true;
}

bool ReadSnapshotFile(const std::string& path, std::vector<std::string>* settings, std::string* error) {
    std::string text, why;
    if (!headless::ReadTextFile(path, kMaxSnapshotBytes, &text, &why)) {
        *error = "cannot read parameter file '" + path + "': " + why;
        return false;
    }
    if (!ParseSnapshot(text, settings, &why)) {
        *error = "parameter file '" + path + "' is not a parameter snapshot: " + why;
        return false;
    }
    return true;
}

bool WriteSnapshotFile(const std::string& path, const std::string& json, std::string* error) {
    return headless::WriteWholeFile(path, json, error);
}

}  // namespace render
