/*
 * Keeps a process-wide list of RGBA8 render targets, one per GL context and size, each counting
 * the leases that hold it. Acquire joins a fitting entry or creates a new one. Release lowers the
 * count, and when the last lease lets go it deletes the target and the entry. The list owns the
 * entries; leases hold raw pointers into it, which stay valid because each entry is
 * heap-allocated.
 */
#include "gpu/target_pool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace fx {

// Context and size form the key. users counts the leases pointing here, and the entry is erased
// when that count falls to zero.
struct PoolEntry {
    void* context = nullptr;
    GLsizei width = 0;
    GLsizei height = 0;
    GLenum format = GL_RGBA8;
    int users = 0;
    RenderTarget target;
};

namespace {

// No lock: every instance uses the pool from the host's render thread.
std::vector<std::unique_ptr<PoolEntry>>& Pool() {
    static std::vector<std::unique_ptr<PoolEntry>> pool;
    return pool;
}

bool Fits(const PoolEntry& e, void* context, GLsizei width, GLsizei height) {
    return e.context == context && e.width == width && e.height == height && e.format == GL_RGBA8 &&
           e.target.Exists();
}

}  // namespace

bool PoolLease::Acquire(GLsizei width, GLsizei height) {
    void* context = platform::CurrentGlContext();
    // A repeated call at the same size does no search, and the count is left unchanged, since this
    // lease is already counted.
    if (entry_ && Fits(*entry_, context, width, height)) return true;
    Release();
    for (auto& e : Pool()) {
        if (Fits(*e, context, width, height)) {
            ++e->users;
            entry_ = e.get();
            return true;
        }
    }
    // The new entry starts with users at 1 for this lease. If target creation fails, fresh is
    // freed on return and nothing is added, and the lease holds no entry because Release above
    // already cleared it.
    std::unique_ptr<PoolEntry> fresh(new PoolEntry);
    fresh->context = context;
    fresh->width = width;
    fresh->height = height;
    fresh->users = 1;
    if (!fresh->target.Create(width, height, GL_RGBA8)) return false;
    entry_ = fresh.get();
    Pool().push_back(std::move(fresh));
    return true;
}

void PoolLease::Release() {
    if (!entry_) return;
    PoolEntry* entry = entry_;
    entry_ = nullptr;
    // Example: two leases share an entry with users 2. The first release leaves 1 and returns. The
    // second reaches 0, so it deletes the target's GL objects and erases the entry, which destroys
    // the PoolEntry.
    if (--entry->users > 0) return;
    auto& pool = Pool();
    auto it = std::find_if(pool.begin(), pool.end(), [entry](const std::unique_ptr<PoolEntry>& e) { return e.get() == entry; });
    if (it == pool.end()) return;
    (*it)->target.Release();
    pool.erase(it);
}

const RenderTarget* PoolLease::Target() const { return entry_ ? &entry_->target : nullptr; }

int PoolEntryCount() { return static_cast<int>(Pool().size()); }

int PoolUsers(GLsizei width, GLsizei height) {
    void* context = platform::CurrentGlContext();
    for (auto& e : Pool()) {
        if (e->context == context && e->width == width && e->height == height) return e->users;
    }
    return 0;
}

}  // namespace fx
