// How the kit completes a framework text into a whole fragment shader: its
// preamble, one float uniform per parameter, then the text.
#pragma once

#include <string>
#include <vector>

namespace host {

// One "uniform float NAME;\n" line per parameter, in host order.
std::string ParameterDeclarations(const std::vector<std::string>& names);

// Kit preamble + parameter declarations + text.
std::string CompleteFragmentText(const std::string& parameterDeclarations, const std::string& text);

}  // namespace host
