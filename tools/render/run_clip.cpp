// A clip (or one picture): input frames through one instance into a sink.
#include "headless/image_ops.h"
#include "headless/interrupt.h"
#include "render/fit_picture.h"
#include "render/frame_sink.h"
#include "render/host_clock.h"
#include "render/param_list.h"
#include "render/run.h"

namespace render {

// Opens the plug-in, creates a small instance and prints its name and parameter table to standard
// output; the result is the session's close status.
Status ListParams(const RunContext& run) {
    std::unique_ptr<HostSession> session;
    if (Status s = HostSession::Open(run.pluginPath, run.warn, &session); !s.ok()) return s;
    // Display names are an instance query: a small instance answers them.
    if (Status s = session->Instantiate(64, 36); !s.ok()) return s;
    std::printf("%s (%s): %zu parameters\n", session->PluginName().c_str(), run.pluginPath.c_str(),
                session->Params().size());
    std::printf("%s", FormatParamList(session->Params()).c_str());
    return session->Close();
}

Status RenderClip(const RunContext& run) {
    const Options& o = run.options;
    SinkOptions sink_options;
    std::string error;
    // The output name decides the sink kind. Only a single .png counts as a picture, and a picture
    // makes PlanInput default to a few frames.
    if (!ClassifyOutput(o.output, &sink_options.kind, &error)) return Fail(kExitUsage, error);
    const bool picture = sink_options.kind == OutputKind::kSinglePng;
    // Checked before the input or the plug-in is opened, so a usage error is reported before any
    // work starts.
    if (Status s = CheckInputAndOutput(o, sink_options.kind == OutputKind::kPngSequence); !s.ok()) return s;

    InputPlan plan;
    // 640x360 is the size used for a synthetic input when --size is absent.
    if (Status s = PlanInput(o, picture, 640, 360, &plan); !s.ok()) return s;
    FrameSource& source = *plan.source;

    std::unique_ptr<HostSession> session;
    if (Status s = HostSession::Open(run.pluginPath, run.warn, &session); !s.ok()) return s;
    // The instance is created at the planned size. A plug-in error here may mean the input's size
    // was refused, so the error gets the size hint.
    if (Status s = session->Instantiate(plan.width, plan.height); !s.ok()) return WithSizeHint(o, plan, s);
    std::vector<headless::ParamSetting> settings;
    if (Status s = ResolveSettings(session->Params(), o, &settings); !s.ok()) return s;
    // Fixed settings are sent before PrepareMotion, which takes each modulated parameter's base
    // value from these settings.
    if (Status s = ApplySettings(*session, settings); !s.ok()) return s;
    ClipMotion motion;
    if (Status s = PrepareMotion(run, session->Params(), settings, &motion); !s.ok()) return s;

    sink_options.path = o.output;
    sink_options.width = plan.width;
    sink_options.height = plan.height;
    sink_options.rate = plan.rate;
    // Alpha is flattened onto the background when the output kind cannot keep it, or when
    // --background was given.
    sink_options.flatten = !KeepsAlpha(sink_options.kind) || o.backgroundGiven;
    sink_options.background = o.background;
    std::unique_ptr<FrameSink> sink;
    if (Status s = OpenSink(sink_options, &sink); !s.ok()) return s;

    const HostClock clock{o.start, plan.rate.Value(), motion.bpm};
    run.note("input " + source.Describe() + " -> " + OutputKindName(sink_options.kind) + " " + o.output + ", " +
             std::to_string(plan.width) + "x" + std::to_string(plan.height) + " at " + plan.rate.Text() + " fps");
    Progress progress(stderr, run.progress);
    progress.Start(session->PluginName() + " on " + std::to_string(plan.width) + "x" + std::to_string(plan.height),
                   plan.frames);

    std::vector<uint8_t> input, output;
    long frame = 0;
    // A negative frame count runs until the source reports its end.
    for (; plan.frames < 0 || frame < plan.frames; ++frame) {
        // Checked once per frame, before the next input frame is read.
        if (headless::Interrupted()) return Fail(kExitInterrupted, "interrupted; nothing written");
        Status status;
        if (!source.Next(clock.Seconds(frame), &input, &status)) {
            if (!status.ok()) return status;
            break;  // the input ended
        }
        // Each input frame is fitted to the planned size, which can differ from the source's own
        // size when --size was given.
        input = FitPicture(input, source.Width(), source.Height(), plan.width, plan.height);
        if (Status s = ApplyMotion(*session, motion, clock.Seconds(frame), frame); !s.ok()) return s;
        // Only a failure on the first frame gets the size hint; a later failure is returned as it
        // is.
        if (Status s = session->RenderFrame(frame, input, clock.Seconds(frame), float(motion.bpm), clock.BarPhase(frame),
                                            &output);
            !s.ok())
            return frame == 0 ? WithSizeHint(o, plan, s) : s;
        if (Status s = sink->Write(output); !s.ok()) return s;
        progress.Step(frame + 1);
    }
    // An input that ends before its first frame is an input error, not an empty output.
    if (frame == 0) return Fail(kExitInput, "the input '" + o.input + "' has no frames");
    progress.Finish(frame);
    // Only a known frame count can come up short. The note is informational, and the output is
    // still finished and committed.
    if (plan.frames > 0 && frame < plan.frames)
        run.note("the input ended after " + std::to_string(frame) + " of " + std::to_string(plan.frames) + " frames");

    // The file becomes visible only once the encoder succeeded and the
    // plug-in has shut down within the contract.
    if (Status s = sink->Finish(); !s.ok()) return s;
    if (Status s = session->Close(); !s.ok()) return s;
    if (Status s = sink->Commit(); !s.ok()) return s;
    run.note("wrote " + sink->Describe());
    return Status::Ok();
}

}  // namespace render
