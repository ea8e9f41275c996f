/*
 * Builds the common parameter block an effect shows after its own, gives every parameter its
 * display name, and caches the host index of each parameter the frame reads. AppendFrameworkParams
 * has to run before ParamIndex::Resolve, or the framework's own indices stay -1.
 */
#include "framework/framework_params.h"

#include "debris/debris_materials.h"

namespace fx {

void AppendFrameworkParams(host::Effect& e, const BlockOptions& o) {
    if (o.motionBlock) {
        e.AddOption("Motion_Mode", {"No Motion", "Motion"}, 0);
        e.AddRange("Motion", 0.0f, 1.0f, 1.0f);
        e.AddRange("Motion_Sens", 0.0f, 1.0f, 0.6f);
        e.AddRange("Motion_Decay", 0.0f, 0.99f, 0.92f);
    }
    if (o.make3D) e.AddRange("Studio_3D", 0.0f, 1.0f, 0.0f);
    e.AddRange("Debris", 0.0f, 1.0f, 0.35f);
    e.AddRange("Collide", 0.0f, 1.0f, 1.0f);
    e.AddRange("Ground", 0.0f, 1.0f, 1.0f);
    // None and Auto are items 0 and 1, so row r of kDebrisMaterials becomes item r + 2.
    std::vector<std::string> materials = {"None", "Auto"};  // kMaterialItemNone, kMaterialItemAuto
    for (const DebrisMaterial& m : kDebrisMaterials) materials.emplace_back(m.name);
    e.AddOption("Material", materials, kMaterialItemNone);
    e.AddRange("Edge_Smooth", 0.0f, 1.0f, 0.8f);
    e.AddRange("Inertia", 0.0f, 2.0f, 1.0f);
    // scopeKind 2 selects Full Frame by default and any other kind Person; on the next line,
    // scopeKind 1 selects Luma Key and any other kind Alpha.
    e.AddOption("Scope", {"Full Frame", "Person"}, o.scopeKind == 2 ? 0 : 1);
    e.AddOption("Mask_Source", {"Alpha (OrvoAlpha)", "Luma Key"}, o.scopeKind == 1 ? 1 : 0);
    e.AddRange("Luma_Key", 0.0f, 1.0f, 0.12f);
    e.AddOption("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0);
}

void SetDisplayNames(host::Effect& e) {
    for (std::size_t i = 0; i < e.ParamCount(); ++i) {
        // Only the shown name changes: Motion_Sens shows as "Motion Sens", while Resolve still
        // finds it by its underscored name.
        std::string shown = e.ParamAt(i)->name;
        for (char& c : shown) {
            if (c == '_') c = ' ';
        }
        e.SetDisplayName(i, shown);
    }
}

void ParamIndex::Resolve(const host::Effect& e) {
    maskSource = e.FindParam("Mask_Source");
    scope = e.FindParam("Scope");
    lumaKey = e.FindParam("Luma_Key");
    renderScale = e.FindParam("Render_Scale");
    edgeSmooth = e.FindParam("Edge_Smooth");
    motionMode = e.FindParam("Motion_Mode");
    motion = e.FindParam("Motion");
    motionSens = e.FindParam("Motion_Sens");
    motionDecay = e.FindParam("Motion_Decay");
    inertia = e.FindParam("Inertia");
    // Delay is not part of this block, so it resolves only when the effect declared it.
    delay = e.FindParam("Delay");
    debris = e.FindParam("Debris");
    material = e.FindParam("Material");
    collide = e.FindParam("Collide");
    ground = e.FindParam("Ground");
}

FieldParams ReadFieldParams(const host::Effect& effect, const ParamIndex& index) {
    FieldParams p;
    // Each field starts at its FieldParams default and keeps it when the effect lacks the
    // parameter, as with Motion_Mode where the effect declared its own Motion_Sens.
    p.edgeSmooth = ParamOr(effect, index.edgeSmooth, p.edgeSmooth);
    p.scopeItem = ItemOr(effect, index.scope, p.scopeItem);
    p.motionModeItem = ItemOr(effect, index.motionMode, p.motionModeItem);
    p.motion = ParamOr(effect, index.motion, p.motion);
    p.motionSens = ParamOr(effect, index.motionSens, p.motionSens);
    p.motionDecay = ParamOr(effect, index.motionDecay, p.motionDecay);
    p.inertia = ParamOr(effect, index.inertia, p.inertia);
    return p;
}

}  // namespace fx
