/*
 * Joins kLibraryPieces in table order on the first call and returns that same string on every
 * later call.
 */
#include "shaders/common_library.h"

namespace fx::shaders {

const std::string& CommonLibrary()
{
    static const std::string text = [] {
        std::string joined;
        for (const LibraryPiece& piece : kLibraryPieces) joined += piece.text;
        return joined;
    }();
    return text;
}

}  // namespace fx::shaders
