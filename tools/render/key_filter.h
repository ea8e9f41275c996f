// Keying for footage without alpha, done by ffmpeg's own filters on the way
// in, so ordinary green-screen or black-backdrop footage becomes a keyed
// performer. Shared by nacrel-render and nacrel-live as `--key SPEC`:
//
//     chroma[:COLOUR[:SIMILARITY[:BLEND]]]    chromakey (default #00ff00:0.15:0.05)
//     luma[:THRESHOLD[:TOLERANCE[:SOFTNESS]]] lumakey   (default 0:0.1:0.05)
//
// The filter text is built from parsed numbers only, never from the user's
// words, so nothing typed can reach ffmpeg's filter-graph syntax.
#pragma once

#include <string>

namespace render {

struct KeySpec {
    enum Kind { kNone, kChroma, kLuma } kind = kNone;
    unsigned char r = 0, g = 255, b = 0;  // chroma: the backdrop colour
    double similarity = 0.15, blend = 0.05;                  // chroma, 0.00001..1 and 0..1
    double threshold = 0.0, tolerance = 0.1, softness = 0.05;  // luma, each 0..1
};

// False (with *error saying what is accepted) on anything else.
bool ParseKey(const std::string& text, KeySpec* out, std::string* error);

// The ffmpeg filter ("chromakey=color=0x00FF00:similarity=0.15:blend=0.05");
// empty for kNone.
std::string KeyFilter(const KeySpec& key);

}  // namespace render
