#include "runplan.h"

#include "core/recording/qualitypreset.h"
#include "core/setup/recordingsetup.h"

#include <QFileInfo>

namespace {

// What the request names in place of the setup's input: the monitor, the
// server's default, one of its inputs, or (nothing named) the setup's by
// the one input rule.
void ChooseInput(RunPlan& plan, const RecordingSetup& setup, const QString& named,
                 const std::function<bool(const QString&)>& inputExists) {
    if (named == kMonitorInput) {
        plan.input = kDefaultMonitorSource;
    } else if (named == kDefaultInput) {
        plan.input.clear();
    } else if (!named.isEmpty()) {
        if (!inputExists(named))
            plan.refusal = QStringLiteral("The audio server has no input \"%1\".").arg(named);
        plan.input = named;
    } else {
        const InputChoice choice = setup.InputToRecord(inputExists);
        plan.input = choice.input;
        plan.inputGone = choice.gone;
    }
}

} // namespace

RunPlan PlanRun(const RecordingSetup& setup, const RunRequest& request,
                const std::function<bool(const QString& input)>& inputExists) {
    const RecordingRequest& overrides = request.overrides;
    RunPlan plan;
    plan.format = FormatFor(overrides.quality.value_or(setup.quality()),
                            overrides.channels.value_or(setup.channels()));
    // A format named here takes the setup's level when it is the setup's
    // format, else its standard one.
    plan.encoding = setup.encoding();
    if (const std::optional<FileFormat> named = FileFormatFromName(overrides.format);
        named && *named != plan.encoding.format)
        plan.encoding = StandardEncoding(*named);
    plan.activation = setup.activation();
    plan.split = setup.split();
    plan.minutes = overrides.minutes ? overrides.minutes : setup.minutes();
    plan.folder = setup.folder();
    if (!overrides.output.isEmpty()) {
        plan.folder = QFileInfo(overrides.output).absoluteFilePath();
        plan.makeFolder = true;
    }
    if (!overrides.stream.isEmpty())
        plan.station = StationSource{overrides.stream, setup.splitStationByTitle()};
    else
        ChooseInput(plan, setup, overrides.input, inputExists);
    // A recording that the box will end is unattended, as is every run that
    // the window does not start.
    plan.unattended =
        request.origin != RunOrigin::Window || setup.startWhenOpened() != Qt::Unchecked;
    return plan;
}
