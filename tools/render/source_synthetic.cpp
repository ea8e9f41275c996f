/*
 * Produces an endless stream of frames drawn on demand by headless::SyntheticPerformer for each
 * requested time, either over an opaque backdrop or on transparency. The class stays private, and
 * MakeSyntheticSource hands the caller ownership of one.
 */
#include "headless/synthetic_figure.h"
#include "render/frame_source.h"

namespace render {
namespace {

class SyntheticSource : public FrameSource {
public:
    SyntheticSource(int width, int height, bool opaque) : opaque_(opaque) {
        width_ = width;
        height_ = height;
        endless_ = true;
    }
    long Length() const override { return -1; }
    std::string Describe() const override {
        return opaque_ ? "the synthetic performer on a backdrop" : "the synthetic performer (keyed)";
    }
    // Each frame depends only on the time given, so a call never fails and never touches the
    // Status.
    bool Next(double seconds, std::vector<uint8_t>* rgba, Status*) override {
        *rgba = headless::SyntheticPerformer(
            width_, height_, seconds,
            opaque_ ? headless::FigureBackground::kOpaque : headless::FigureBackground::kTransparent);
        return true;
    }

private:
    bool opaque_;
};

}  // namespace

std::unique_ptr<FrameSource> MakeSyntheticSource(int width, int height, bool opaque_backdrop) {
    return std::make_unique<SyntheticSource>(width, height, opaque_backdrop);
}

}  // namespace render
