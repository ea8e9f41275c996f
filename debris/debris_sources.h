// The complete texts of the six debris programs, put together from their GLSL
// pieces: fragment texts, and the vertex texts of the two programs that draw the
// output's tiles (the rest draw the screen quad). A layer can be given other texts
// (tests use a broken one to see a compile failure handled).
#pragma once

#include <string>

#include "debris/debris_materials.h"

namespace fx {

struct DebrisSources {
    std::string simulation;
    std::string atlas;
    std::string drawing;      // for any material; see DebrisDrawingForMaterial
    std::string listedTiles;  // vertex text of the drawing: the tiles whose list holds pieces
    std::string bare;         // the other tiles: the effect alone
    std::string bareTiles;    // vertex text of the bare program
    std::string reach;      // each piece's reach on the output
    std::string tileLists;  // the pieces of every output tile

    static DebrisSources Standard();
};

// The drawing text for one material: its numbers that the drawing reads, as
// constants after the text's first line (the version line), in place of uniforms.
std::string DebrisDrawingForMaterial(const std::string& drawing, const DebrisMaterial& m);

}  // namespace fx
