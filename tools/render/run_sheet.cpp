// The contact sheet: every tile a fresh instance fed the same input frames,
// so tiles differ only by their settings, never by the order they ran in.
#include <algorithm>
#include <cctype>
#include <utility>

#include "headless/interrupt.h"
#include "headless/png_io.h"
#include "render/background.h"
#include "render/contact_sheet.h"
#include "render/fit_picture.h"
#include "render/frame_sink.h"
#include "render/host_clock.h"
#include "render/run.h"

namespace render {

using headless::ParamInfo;
using headless::ParamSetting;

// Checks the output name and input, reads the plug-in's parameters from a throwaway instance, and
// builds the row and column axes. It refuses a sheet too large for a PNG, reserves the output and
// decodes the input frames once. Then it renders every tile in a new instance and places the last
// frame of each, captioned, on one sheet, which is written to the reserved temporary file and then
// committed.
Status RenderSheet(const RunContext& run) {
    const Options& o = run.options;
    {
        // A lowercased copy, so "Sheet.PNG" passes as well; fewer than five characters refuses a
        // bare ".png" with no name before it.
        std::string lower;
        for (char c : o.output) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".png") != 0)
            return Fail(kExitUsage, "a contact sheet is a .png, not '" + o.output + "'");
    }
    if (Status s = CheckInputAndOutput(o, false); !s.ok()) return s;
    InputPlan plan;
    if (Status s = PlanInput(o, /*picture=*/true, 256, 144, &plan); !s.ok()) return s;

    std::unique_ptr<HostSession> session;
    if (Status s = HostSession::Open(run.pluginPath, run.warn, &session); !s.ok()) return s;
    // A first instance tells the parameters (display names need one).
    if (Status s = session->Instantiate(plan.width, plan.height); !s.ok()) return WithSizeHint(o, plan, s);
    // Only the parameter list was needed; each tile later opens its own instance, and Params() is
    // read from the session after this.
    if (Status s = session->Deinstantiate(); !s.ok()) return s;
    const std::vector<ParamInfo>& params = session->Params();

    std::vector<ParamSetting> base;
    if (Status s = ResolveSettings(params, o, &base); !s.ok()) return s;
    // Defaults apply only when neither axis is given; giving one axis leaves the other empty,
    // which makes a single row or column.
    const bool defaults = o.sheetRows.empty() && o.sheetCols.empty();
    SheetAxis rows, cols;
    std::string error;
    if (defaults) {
        if (!headless::FindParam(params, "Preset") || !headless::FindParam(params, "Palette"))
            return Fail(kExitUsage, "this plug-in has no Preset and Palette: give the sheet's axes with --rows/--cols");
    }
    // With defaults the rows step through Preset and the columns through Palette; an empty spec
    // leaves that axis with no settings.
    const std::string row_spec = defaults ? "Preset" : o.sheetRows;
    const std::string col_spec = defaults ? "Palette" : o.sheetCols;
    if (!row_spec.empty() && !ParseAxis(params, row_spec, &rows, &error)) return Fail(kExitUsage, error);
    if (!col_spec.empty() && !ParseAxis(params, col_spec, &cols, &error)) return Fail(kExitUsage, error);
    // Each tile would show the column's value under both captions.
    if (!rows.settings.empty() && !cols.settings.empty() && rows.settings[0].index == cols.settings[0].index)
        return Fail(kExitUsage, "--rows and --cols both set " + rows.title +
                                    ": a sheet shows two different parameters (or give one axis only)");
    // A missing axis is one unlabelled row or column.
    auto step = [](const SheetAxis& axis, int i) -> const ParamSetting* {
        // For an empty axis the loops below run index 0 only (n is at least 1), and a null setting
        // means no caption line and no Set for that axis.
        return axis.settings.empty() ? nullptr : &axis.settings[size_t(i)];
    };

    // The sheet's size is known now: one too large for a PNG is said before
    // anything is rendered or allocated.
    const int n_rows = std::max(1, static_cast<int>(rows.settings.size()));
    // An empty axis still counts as one column, so a rows-only sheet is one column wide.
    const int n_cols = std::max(1, static_cast<int>(cols.settings.size()));
    const SheetLayout layout = LayoutSheet(plan.width, plan.height, n_cols, n_rows);
    // Counted in long long so a large tile count cannot overflow int before the comparison; for
    // example 4 columns of 256-pixel tiles with a gap of 8 give 8 + 4 * (256 + 8) = 1064.
    const long long sheet_w = layout.gap + static_cast<long long>(n_cols) * (layout.tileWidth + layout.gap);
    // Each row also carries its caption strip under the tiles.
    const long long sheet_h =
        layout.gap + static_cast<long long>(n_rows) * (layout.tileHeight + layout.captionHeight + layout.gap);
    if (sheet_w > headless::kMaxPngSide || sheet_h > headless::kMaxPngSide)
        return Fail(kExitUsage, "the sheet would be " + std::to_string(sheet_w) + "x" + std::to_string(sheet_h) + " (" +
                                    std::to_string(n_rows) + " rows by " + std::to_string(n_cols) + " columns of " +
                                    std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                                    " tiles), larger than " + std::to_string(headless::kMaxPngSide) +
                                    " pixels a side: give fewer values or a smaller --size");

    headless::PendingFile file;
    // Reserved before any frame is decoded or rendered, so an unusable output path fails early.
    if (Status s = ReserveOutput(file, o.output); !s.ok()) return s;

    // The input frames once, shared by every tile.
    const HostClock clock{o.start, plan.rate.Value(), o.bpm};
    std::vector<std::vector<uint8_t>> inputs;
    // Reads up to plan.frames; a source that runs out without an error simply ends the list early,
    // while a failed read returns its status.
    for (long f = 0; f < plan.frames; ++f) {
        std::vector<uint8_t> frame;
        Status status;
        if (!plan.source->Next(clock.Seconds(f), &frame, &status)) {
            if (!status.ok()) return status;
            break;
        }
        // Each frame is scaled to the tile size once here instead of once per tile.
        inputs.push_back(FitPicture(frame, plan.source->Width(), plan.source->Height(), plan.width, plan.height));
    }
    if (inputs.empty()) return Fail(kExitInput, "the input '" + o.input + "' has no frames");

    std::vector<uint8_t> sheet = BlankSheet(layout);
    // May be fewer than plan.frames when the source ended early; every tile renders this many.
    const long frames = static_cast<long>(inputs.size());
    run.note("contact sheet " + std::to_string(n_rows) + " x " + std::to_string(n_cols) + " tiles of " +
             std::to_string(plan.width) + "x" + std::to_string(plan.height) + ", frame " + std::to_string(frames) +
             " of " + plan.source->Describe());
    Progress progress(stderr, run.progress);
    // Progress counts frame renders over all tiles: 60 frames on a 3 by 4 sheet is 720 steps.
    progress.Start(session->PluginName() + " contact sheet", frames * n_rows * n_cols);

    std::vector<uint8_t> output;
    long done = 0;
    for (int r = 0; r < n_rows; ++r)
        for (int c = 0; c < n_cols; ++c) {
            // A new instance per tile, so no state left over from an earlier tile reaches this
            // one.
            if (Status s = session->Instantiate(plan.width, plan.height); !s.ok()) return s;
            // The base settings go first and the axis values after them, so an axis parameter also
            // named in the base settings takes the axis value.
            if (Status s = ApplySettings(*session, base); !s.ok()) return s;
            std::vector<CaptionLine> caption;
            // Row before column, which also gives the caption its line order.
            for (const auto& [axis, setting] : {std::make_pair(&rows, step(rows, r)), std::make_pair(&cols, step(cols, c))}) {
                if (setting == nullptr) continue;
                if (Status s = session->Set(*setting); !s.ok()) return s;
                caption.push_back({axis->title, setting->shown});
            }
            for (long f = 0; f < frames; ++f) {
                // Checked every frame; the output is still only pending, so stopping here leaves
                // nothing written.
                if (headless::Interrupted()) return Fail(kExitInterrupted, "interrupted; nothing written");
                // The output buffer is overwritten each frame; only the final frame's picture
                // reaches the tile.
                if (Status s = session->RenderFrame(f, inputs[size_t(f)], clock.Seconds(f), float(o.bpm),
                                                    clock.BarPhase(f), &output);
                    !s.ok())
                    return done == 0 ? WithSizeHint(o, plan, s) : s;
                progress.Step(++done);
            }
            if (Status s = session->Deinstantiate(); !s.ok()) return s;
            // The tile is composited over the background before it is copied onto the sheet.
            CompositeOver(o.background, output, plan.width, plan.height);
            PlaceTile(layout, c, r, output, caption, sheet);
        }
    progress.Finish(done);
    if (Status s = session->Close(); !s.ok()) return s;

    // The sheet buffer is laid out top row first, unlike the bottom-up frames the PNG sinks write.
    if (!headless::WritePng(file.TempPath(), layout.Width(), layout.Height(), sheet, headless::RowOrder::kTopDown, &error))
        return Fail(kExitOutput, "cannot write '" + o.output + "': " + error);
    if (Status s = CommitOutput(file); !s.ok()) return s;
    run.note("wrote " + o.output + " (" + std::to_string(layout.Width()) + "x" + std::to_string(layout.Height()) + ")");
    return Status::Ok();
}

}  // namespace render
