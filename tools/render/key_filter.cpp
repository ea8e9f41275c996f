/*
 * Parses a --key SPEC into a KeySpec and turns a KeySpec into an ffmpeg chromakey or lumakey
 * filter string. ParseKey reads the user's text, and KeyFilter formats only the parsed numbers and
 * colour bytes.
 */
#include "render/key_filter.h"

#include <cstdio>
#include <vector>

#include "headless/cli_parse.h"
#include "render/background.h"

namespace render {
namespace {

// Always yields at least one part: "a::b" gives "a", "" and "b", and a text without colons gives
// itself.
std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) return parts;
        start = colon + 1;
    }
}

// Accepts values from low to 1 inclusive; chroma similarity passes 0.00001 as low, so it can never
// be zero.
bool Fraction(const std::string& text, double low, double* out) {
    double v = 0;
    if (!headless::ParseDouble(text, &v) || v < low || v > 1) return false;
    *out = v;
    return true;
}

}  // namespace

bool ParseKey(const std::string& text, KeySpec* out, std::string* error) {
    const std::vector<std::string> parts = SplitColons(text);
    // Starts from the KeySpec defaults, so omitted fields keep them: "luma:0.2" sets threshold 0.2
    // and leaves tolerance 0.1 and softness 0.05.
    KeySpec k;
    bool ok = true;
    // More than four parts, such as "chroma:a:b:c:d", fall through to the final else and fail.
    if (parts[0] == "chroma" && parts.size() <= 4) {
        k.kind = KeySpec::kChroma;
        if (parts.size() > 1) {
            Background colour;
            // Only a plain colour from ParseBackground is accepted. The bytes are copied even on
            // failure, but k is then discarded.
            ok = ParseBackground(parts[1], &colour) && colour.kind == Background::kColour;
            k.r = colour.r;
            k.g = colour.g;
            k.b = colour.b;
        }
        if (ok && parts.size() > 2) ok = Fraction(parts[2], 0.00001, &k.similarity);
        if (ok && parts.size() > 3) ok = Fraction(parts[3], 0, &k.blend);
    } else if (parts[0] == "luma" && parts.size() <= 4) {
        k.kind = KeySpec::kLuma;
        if (parts.size() > 1) ok = Fraction(parts[1], 0, &k.threshold);
        if (ok && parts.size() > 2) ok = Fraction(parts[2], 0, &k.tolerance);
        if (ok && parts.size() > 3) ok = Fraction(parts[3], 0, &k.softness);
    } else {
        ok = false;
    }
    if (!ok) {
        *error = "--key takes chroma[:COLOUR[:SIMILARITY[:BLEND]]] or luma[:THRESHOLD[:TOLERANCE[:SOFTNESS]]], "
                 "numbers from 0 to 1 (e.g. chroma:#00ff00:0.15:0.05); not '" + text + "'";
        return false;
    }
    *out = k;
    return true;
}

std::string KeyFilter(const KeySpec& key) {
    char buf[128];
    switch (key.kind) {
        case KeySpec::kNone: return "";
        case KeySpec::kChroma:
            // %02X prints each byte as two hex digits (r 0, g 255, b 0 gives 0x00FF00), and %.5f
            // keeps five decimals of each number.
            std::snprintf(buf, sizeof buf, "chromakey=color=0x%02X%02X%02X:similarity=%.5f:blend=%.5f", key.r, key.g,
                          key.b, key.similarity, key.blend);
            return buf;
        case KeySpec::kLuma:
            std::snprintf(buf, sizeof buf, "lumakey=threshold=%.5f:tolerance=%.5f:softness=%.5f", key.threshold,
                          key.tolerance, key.softness);
            return buf;
    }
    return "";
}

}  // namespace render
