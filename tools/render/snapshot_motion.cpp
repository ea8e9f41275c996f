/*
 * Adds tempo and modulator members to a parameter snapshot's JSON text and reads them back.
 * WithMotion splices text before the outer closing brace instead of re-serialising, so the
 * snapshot's own layout and key order stay as they were. ParseMotion uses nlohmann::json without
 * exceptions, checks each member's type and range, and fills the result only when every member
 * passes. ReadMotionFile reads a whole file and puts its path before any error.
 */
#include "render/snapshot_motion.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace render {
namespace {

using nlohmann::json;

// A missing key keeps *out as it was; a present value that is not a number, null included, returns
// false.
bool Number(const json& j, const char* key, double* out) {
    const auto it = j.find(key);
    if (it == j.end()) return true;  // the default stays
    if (!it->is_number()) return false;
    *out = it->get<double>();
    return true;
}

}  // namespace

std::string WithMotion(const std::string& snapshot_json, const SnapshotMotion& motion) {
    // An empty motion returns the text unchanged.
    if (!motion.hasTempo && motion.modulators.empty()) return snapshot_json;
    std::string members;
    // Each member starts with ",\n" so that it follows the snapshot's existing last member.
    if (motion.hasTempo) members += ",\n  \"tempo\": " + json{{"bpm", motion.bpm}}.dump();
    if (!motion.modulators.empty()) {
        members += ",\n  \"modulators\": [";
        for (size_t i = 0; i < motion.modulators.size(); ++i) {
            const Modulator& m = motion.modulators[i];
            // Keys in this order, one modulator a line.
            members += i == 0 ? "\n    {" : ",\n    {";
            // dump() quotes and escapes the name, so any parameter name is valid JSON text here.
            members += "\"parameter\": " + json(m.param).dump();
            members += ", \"shape\": " + json(ShapeName(m.shape)).dump();
            members += ", \"rate\": " + json(m.rate).dump();
            members += ", \"unit\": " + json(m.unit == RateUnit::kHz ? "hz" : "beats").dump();
            members += ", \"depth\": " + json(m.depth).dump();
            members += ", \"phase\": " + json(m.phase).dump() + "}";
        }
        members += "\n  ]";
    }
    // Before the outer object's closing brace.
    const size_t close = snapshot_json.find_last_of('}');
    // The splice point moves back over newlines and spaces before the brace: "{\n  \"a\": 1\n}" is
    // cut after the 1, the members follow, then "\n}" closes it again.
    size_t end = close;
    while (end > 0 && (snapshot_json[end - 1] == '\n' || snapshot_json[end - 1] == ' ')) --end;
    return snapshot_json.substr(0, end) + members + "\n" + snapshot_json.substr(close);
}

bool ParseMotion(const std::string& text, SnapshotMotion* motion, std::string* error) {
    // With exceptions off, text that fails to parse comes back as a discarded value instead of
    // throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *error = "not a parameter snapshot (JSON object)";
        return false;
    }
    // Filled locally, so *motion changes only when every member passes.
    SnapshotMotion out;
    if (const auto tempo = doc.find("tempo"); tempo != doc.end()) {
        out.hasTempo = true;
        // A tempo object without "bpm" keeps the default of 120; 0 is refused and 1000 is
        // accepted.
        if (!tempo->is_object() || !Number(*tempo, "bpm", &out.bpm) || !(out.bpm > 0) || out.bpm > 1000) {
            *error = "\"tempo\" takes {\"bpm\": B} with B above 0 and at most 1000";
            return false;
        }
    }
    if (const auto mods = doc.find("modulators"); mods != doc.end()) {
        if (!mods->is_array()) {
            *error = "\"modulators\" takes a list";
            return false;
        }
        for (const json& j : *mods) {
            // Modulators are numbered from 1 in messages.
            const std::string where = "modulator " + std::to_string(out.modulators.size() + 1) + ": ";
            Modulator m;
            // find is called only on objects; anything else falls through to the error.
            const auto name = j.is_object() ? j.find("parameter") : j.end();
            if (!j.is_object() || name == j.end() || !name->is_string()) {
                *error = where + "needs \"parameter\": NAME";
                return false;
            }
            m.param = name->get<std::string>();
            const auto shape = j.find("shape");
            // An absent shape keeps the Modulator's default.
            if (shape != j.end() && (!shape->is_string() || !ParseShape(shape->get<std::string>(), &m.shape))) {
                *error = where + "\"shape\" takes sine, triangle, saw, square or s&h";
                return false;
            }
            const auto unit = j.find("unit");
            if (unit != j.end()) {
                // A non-string unit becomes "" and is refused along with unknown words.
                const std::string u = unit->is_string() ? unit->get<std::string>() : "";
                if (u != "hz" && u != "beats") {
                    *error = where + "\"unit\" takes hz or beats";
                    return false;
                }
                m.unit = u == "hz" ? RateUnit::kHz : RateUnit::kBeats;
            }
            // An absent rate keeps its default and is still range-checked.
            if (!Number(j, "rate", &m.rate) || !(m.rate > 0) || m.rate > 1e6) {
                *error = where + "\"rate\" takes a number above 0";
                return false;
            }
            // Depth and phase both accept 0 and 1 themselves.
            if (!Number(j, "depth", &m.depth) || !(m.depth >= 0) || m.depth > 1) {
                *error = where + "\"depth\" takes a number from 0 to 1";
                return false;
            }
            if (!Number(j, "phase", &m.phase) || !(m.phase >= 0) || m.phase > 1) {
                *error = where + "\"phase\" takes a number from 0 to 1";
                return false;
            }
            out.modulators.push_back(m);
        }
    }
    *motion = std::move(out);
    return true;
}

bool ReadMotionFile(const std::string& path, SnapshotMotion* motion, std::string* error) {
    // Opened in binary mode so the text reaches the parser byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    // Reads the whole stream into one string.
    text << in.rdbuf();
    if (!ParseMotion(text.str(), motion, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace render
