/*
 * Builds a fragment shader by plain concatenation, with no checks on names or text: the preamble,
 * then one uniform line per name, then the effect's text, so that text can use every declared
 * uniform.
 */
#include "host/kit_text.h"

#include "host/kit_shaders.h"

namespace host {

std::string ParameterDeclarations(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text.append("uniform float ").append(name).append(";\n");
    return text;
}

std::string CompleteFragmentText(const std::string& parameterDeclarations, const std::string& text) {
    std::string full = kKitFragmentPreamble;
    full.reserve(full.size() + parameterDeclarations.size() + text.size());
    full += parameterDeclarations;
    full += text;
    return full;
}

}  // namespace host
