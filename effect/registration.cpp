// What the library registers with the host: "Orvo Nacrel", ID "ZQ3K", an effect
// with one input, version 1.0 (major and minor of the release number in VERSION),
// API 2.1.
#include "effect/nacrel.h"
#include "host/registration.h"
#include "nacrel_version.h"

namespace host {

namespace {
std::unique_ptr<Effect> CreateNacrel() { return std::unique_ptr<Effect>(new nacrel::Nacrel()); }
}  // namespace

const PluginRegistration& Registration() {
    static const PluginRegistration registration = {
        {2, 1, {'Z', 'Q', '3', 'K'}, {'O', 'r', 'v', 'o', ' ', 'N', 'a', 'c', 'r', 'e', 'l', 0, 0, 0, 0, 0},
         ffgl::kTypeEffect},
        {NACREL_VERSION_MAJOR, NACREL_VERSION_MINOR, "", "", 0, nullptr},
        &CreateNacrel,
    };
    return registration;
}

}  // namespace host
