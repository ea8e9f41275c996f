// The kit's parameter model: a host-visible parameter is either a float range or an
// option (named items, value = item index). The list is fixed at construction.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class ParamKind { Range, Option };

struct Param {
    std::string name;         // identity: uniform name and look-up key
    std::string displayName;  // what the host shows (code 51)
    ParamKind kind = ParamKind::Range;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;          // an option's default is its item index
    std::vector<std::string> items;     // option items, in host order
    float value = 0.0f;                 // stored unchanged as the host sent it

    // The item an option value selects: its index when it names one, else item 0.
    int SelectedItem() const;
    // The float a shader sees: a range's value, an option's selected item index.
    float UniformValue() const {
        return kind == ParamKind::Option ? static_cast<float>(SelectedItem()) : value;
    }
};

// Text the host shows for a value (code 7): the item label for an option,
// the number for a range. Writes a nul-terminated string into out.
void FormatParamValue(const Param& p, char* out, std::size_t outSize);

}  // namespace host
