// Process-wide pool of shared RGBA8 targets keyed by GL context and size. A leased
// target carries data only within one render call of one instance, so instances at
// the same size in the same context share one texture.
#pragma once

#include "gpu/render_target.h"

namespace fx {

struct PoolEntry;

// An instance's hold on a pool entry (or none).
class PoolLease {
public:
    PoolLease() = default;
    ~PoolLease() = default;  // Release() needs the GL context: owners call it
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;

    // Keeps the current entry when it already fits (current context, size, RGBA8,
    // existing target); otherwise releases it and joins or creates a fitting one.
    bool Acquire(GLsizei width, GLsizei height);
    void Release();

    const RenderTarget* Target() const;

private:
    PoolEntry* entry_ = nullptr;
};

// Inspection for tests: number of entries, and the users of the entry of a size
// in the current context (0 when there is none).
int PoolEntryCount();
int PoolUsers(GLsizei width, GLsizei height);

}  // namespace fx
