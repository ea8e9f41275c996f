// The complete fragment texts of the five debris programs, put together from
// their GLSL pieces. A layer can be given other texts (tests use a broken one to
// see a compile failure handled).
#pragma once

#include <string>

namespace fx {

struct DebrisSources {
    std::string simulation;
    std::string atlas;
    std::string drawing;
    std::string reach;      // each piece's reach on the output
    std::string tileLists;  // the pieces of every output tile

    static DebrisSources Standard();
};

}  // namespace fx
