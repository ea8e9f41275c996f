/*
 * Creates and releases the field targets as one set. Ensure rebuilds every target at the new
 * height and reports Kept, Created or Failed, and Release drops them all. height stays 0 until
 * every creation has succeeded, so a partial failure marks the set absent and the next Ensure
 * rebuilds it.
 */
#include "fields/field_set.h"

#include "gpu/frame_math.h"

namespace fx {
namespace {

bool Recreate(RenderTarget& t, int height) {
    t.Release();
    return t.Create(kFieldWidth, height, GL_RGBA16F);
}

}  // namespace

FieldSet::Result FieldSet::Ensure(int fieldHeight, bool motionOn, bool inertiaOn, const GLint hostViewport[4]) {
    if (height == fieldHeight && mask.Exists() && blurScratch.Exists()) return Result::Kept;
    // Zeroed first so that a failure anywhere below leaves the set marked absent.
    height = 0;
    bool ok = Recreate(mask, fieldHeight) && Recreate(blurScratch, fieldHeight) &&
              Recreate(smoothed.target[0], fieldHeight) && Recreate(smoothed.target[1], fieldHeight);
    if (ok) smoothWarm = 2;
    if (ok && motionOn) {
        ok = Recreate(motion.target[0], fieldHeight) && Recreate(motion.target[1], fieldHeight);
        if (ok) {
            motion.target[0].Clear();
            motion.target[1].Clear();
            motionWarm = 2;
        }
    }
    for (int i = 0; ok && i < 2; ++i) {
        // The framebuffer refers to the spring and physics textures of its index, so it is
        // released before they are recreated and built again after them.
        physicsOutput[i].Release();
        ok = Recreate(physics.target[i], fieldHeight) && Recreate(spring.target[i], fieldHeight) &&
             physicsOutput[i].Create(spring.target[i], physics.target[i]);
        if (ok && i == 0 && inertiaOn) ok = Recreate(inertia, fieldHeight);
        if (ok) {
            physics.target[i].Clear();
            spring.target[i].Clear();
        }
    }
    glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    if (!ok) return Result::Failed;
    physicsWarm = 2;
    height = fieldHeight;
    return Result::Created;
}

void FieldSet::Release() {
    mask.Release();
    blurScratch.Release();
    smoothed.Release();
    motion.Release();
    physicsOutput[0].Release();
    physicsOutput[1].Release();
    physics.Release();
    spring.Release();
    inertia.Release();
    height = 0;
}

}  // namespace fx
