// What the plug-in library registers with the host interface: its info record and
// the factory of its effect. The effect's module defines Registration().
#pragma once

#include <memory>

#include "host/effect.h"
#include "host/ffgl_abi.h"

namespace host {

struct PluginRegistration {
    ffgl::PluginInfoStruct info;
    ffgl::PluginExtendedInfoStruct extendedInfo;
    std::unique_ptr<Effect> (*create)();
};

const PluginRegistration& Registration();

}  // namespace host
