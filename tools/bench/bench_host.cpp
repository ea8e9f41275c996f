/*
 * Keeps the one host a benchmark run shares. Open builds it in a fixed order: the GL context, made
 * current first; the copy pass, which needs GL; a private copy of the plug-in and its allocation
 * watch; the initialise call with its GL-state check; the time capability; and the parameter
 * names. SetHost stores a raw pointer that Host returns. Performer frames are cached by size and
 * framing.
 */
#include "bench/bench_host.h"

#include "headless/alloc_count.h"
#include "headless/param_query.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

namespace bench {
namespace {

// Not owned; stays null until SetHost stores the host that main opened.
BenchHost* g_host = nullptr;

}  // namespace

BenchHost* Host() { return g_host; }
void SetHost(BenchHost* host) { g_host = host; }

std::unique_ptr<BenchHost> BenchHost::Open(const std::string& plugin_path, PassTimes* passTimes,
                                           std::string* error) {
    std::unique_ptr<BenchHost> h(new BenchHost);
    h->pass_times_ = passTimes;
    h->context_ = headless::GlContext::Create(error);
    // Both failures, no context and no current context, get the same prefix on the message the GL
    // layer wrote.
    if (!h->context_ || !h->context_->MakeCurrent(error)) {
        *error = "no OpenGL 4.1 context (EGL surfaceless): " + *error;
        return nullptr;
    }
    h->copy_ = std::make_unique<CopyPass>();
    if (!h->copy_->Create(error)) return nullptr;
    h->plugin_ = headless::Plugin::LoadPrivateCopy(plugin_path, error);
    if (!h->plugin_) return nullptr;
    // Watch receives an address inside the plug-in's code; a false return ends Open with an error.
    if (!headless::alloc::Watch(h->plugin_->EntryAddress())) {
        *error = plugin_path + ": cannot tell its code from the host's";
        return nullptr;
    }

    // The snapshot is taken before Initialise so CheckContextState can list any state the call
    // left changed. The state contract is checked before the result code, so broken state is
    // reported even when initialise also fails.
    const headless::FoundState found = headless::SnapshotFoundState();
    const uint32_t result = h->plugin_->Initialise();
    if (const auto broken = headless::CheckContextState(found); !broken.empty()) {
        *error = plugin_path + ": initialise (code 34) broke the GL context-state contract: " + headless::JoinLines(broken);
        return nullptr;
    }
    if (result != ffgl::kSuccess) {
        *error = plugin_path + ": initialise (code 34) failed";
        return nullptr;
    }
    h->initialised_ = true;
    // Only an answer of exactly 1 counts as wanting host time.
    h->wants_time_ = h->plugin_->Capability(ffgl::kCapSetTime) == 1;
    // Names are all the benchmarks need, so no instance and no display names.
    if (!headless::DescribeParameters(*h->plugin_, nullptr, headless::DisplayNames::kOptional, &h->params_, error)) {
        *error = plugin_path + ": " + *error;
        return nullptr;
    }
    return h;
}

BenchHost::~BenchHost() {
    // De-initialise runs only if initialise succeeded and the plug-in's context is still current
    // on this thread; otherwise it is skipped.
    if (initialised_ && context_ && context_->IsCurrent()) plugin_->Deinitialise();
    copy_.reset();  // while the context lives
}

bool BenchHost::Resolve(const std::string& assignment, headless::ParamSetting* out, std::string* error) const {
    return headless::ResolveSetting(params_, assignment, headless::OutOfRange::kRefuse, out, error);
}

const std::vector<std::vector<uint8_t>>& BenchHost::PerformerFrames(int width, int height, double closeness) {
    // operator[] creates an empty entry for a new key, and that empty entry is what triggers
    // generation. The key holds the closeness double itself, so only an exactly equal value reuses
    // a cache.
    auto& frames = frames_[{width, height, closeness}];
    if (frames.empty()) {
        frames.reserve(kPerformerFrames);
        for (int i = 0; i < kPerformerFrames; ++i) {
            // Frame i shows time kPerformerStart + i/kFps: for example, i = 12 gives 1.0 + 12/30 =
            // 1.4 s, so the 24 frames span 1.0 to about 1.77 s.
            frames.push_back(headless::SyntheticPerformer(width, height, kPerformerStart + i / kFps,
                                                          headless::FigureBackground::kTransparent, closeness));
        }
    }
    return frames;
}

}  // namespace bench
