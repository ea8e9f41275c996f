/*
 * Keeps the panel's values as "Name=Value" text between plug-ins and resolves that text against
 * the next plug-in's parameters by name. Keep runs on the outgoing plug-in and For on the incoming
 * one; both read the same two lists, all_ and last_.
 */
#include "live/carried_values.h"

#include "render/param_snapshot.h"

namespace live {
namespace {

std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

}  // namespace

void CarriedValues::Keep(const std::string& plugin_name, const std::vector<headless::ParamInfo>& params,
                         const std::vector<float>& values) {
    std::vector<std::string> now;
    std::string error;
    // The values go out through a snapshot and back, so each comes back in the form a snapshot
    // file would hold.
    render::ParseSnapshot(render::SnapshotJson(plugin_name, params, values), &now, &error);
    std::vector<std::string> all = now;
    // An older value survives only when this plug-in has no parameter of that name, so each name
    // appears at most once in all_.
    for (const std::string& kept : all_)
        if (headless::FindParam(params, NameOf(kept)) == nullptr) all.push_back(kept);
    all_ = std::move(all);
    last_ = std::move(now);
}

CarriedValues::ForPlugin CarriedValues::For(const std::vector<headless::ParamInfo>& params) const {
    ForPlugin out;
    for (const std::string& kept : all_) {
        headless::ParamSetting setting;
        std::string error;
        if (headless::ResolveSetting(params, kept, headless::OutOfRange::kRefuse, &setting, &error))
            out.sends.push_back(setting);
        else
            for (const std::string& last : last_)
                if (last == kept) out.missing.push_back(NameOf(kept));
    }
    // With nothing kept yet, fresh stays 0 rather than counting every parameter.
    if (!all_.empty())
        for (const headless::ParamInfo& p : params) {
            bool sent = false;
            for (const headless::ParamSetting& s : out.sends) sent |= s.index == p.index;
            out.fresh += !sent;
        }
    return out;
}

}  // namespace live
