// The recording input, chosen in Tools > Recording Input: what both the
// recording and the level meters take, kept in the setup. Scheduled
// recordings are offered the same inputs.
#include "mainwindow.h"

#include "core/options/recordingrequest.h"
#include "platform/desktop.h"
#include "platform/levelinput.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

const QString kMonitorPrefix = QStringLiteral("Monitor of ");

// A monitor is what an output plays: named so that a person finds it.
QString InputCaption(const LevelInput::Device& device) {
    if (!device.monitor)
        return device.name;
    QString output = device.name;
    if (output.startsWith(kMonitorPrefix))
        output.remove(0, kMonitorPrefix.size());
    return QStringLiteral("What the computer plays (%1)").arg(output);
}

} // namespace

// A chosen input that is gone is said at start-up: the next recording, or
// one that the settings have started, takes the default input.
void MainWindow::LoadInputChoice() {
    const QString notice =
        setup_.InputToRecord([this](const QString& input) { return bool(InputDevice(input)); })
            .Notice();
    if (!notice.isEmpty())
        TellInputGone(notice);
}

// Said once, until another input is chosen.
void MainWindow::TellInputGone(const QString& text) {
    if (!std::exchange(toldInputGone_, true))
        ShowMessage(text);
}

std::optional<LevelInput::Device> MainWindow::InputDevice(const QString& source) const {
    for (const LevelInput::Device& device : inputDevices_) {
        if (device.source == source)
            return device;
    }
    return std::nullopt;
}

// Built afresh each time the menu opens: inputs come and go.
void MainWindow::FillInputMenu() {
    inputMenu->clear();
    inputDevices_ = platform_.levelInput.Devices();
    auto* group = new QActionGroup(inputMenu);
    auto add = [this, group](const QString& caption, const QString& source) {
        QAction* action = inputMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(source == setup_.input());
        action->setData(source);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, source] { ChooseInput(source); });
    };
    add(QStringLiteral("Default input"), QString());
    QStringList captions;
    for (const LevelInput::Device& device : inputDevices_)
        captions << InputCaption(device);
    for (int i = 0; i < inputDevices_.size(); ++i) {
        // Two outputs of one kind read alike: the server's name tells them apart.
        const QString caption =
            captions.count(captions[i]) > 1
                ? QStringLiteral("%1 [%2]").arg(captions[i], inputDevices_[i].source)
                : captions[i];
        add(caption, inputDevices_[i].source);
    }
}

void MainWindow::ChooseInput(const QString& source) {
    toldInputGone_ = false;
    setup_.SetInput(source);
    if (meterOn_) { // the meters follow at once
        CloseMeterInput();
        StartMeter();
    }
}

// The meters read the chosen input, or the default input.
int MainWindow::MeterDevice() const {
    if (const std::optional<LevelInput::Device> device = InputDevice(setup_.input()))
        return device->id;
    return LevelInput::kDefaultDevice;
}

// Each input as the input box names it, then the remembered stations; the
// devices as last asked, so that the window waits for nobody.
ScheduleChoices MainWindow::ScheduleChoicesOffered() {
    ScheduleChoices choices;
    choices.sources = [this] {
        QList<ScheduleSource> sources{
            {QStringLiteral("The input chosen in Tools > Recording Input"), {}, {}},
            {QStringLiteral("The default input"), kDefaultInput, {}},
            {QStringLiteral("What the computer plays"), kMonitorInput, {}}};
        for (const LevelInput::Device& device : inputDevices_) {
            if (!device.source.isEmpty())
                sources.append({InputCaption(device), device.source, {}});
        }
        for (const QString& address : stations_.addresses())
            sources.append({QStringLiteral("Station %1").arg(address), {}, address});
        return sources;
    };
    choices.folder = [this] { return recorder_.FolderForSaving(); };
    choices.chooseFolder = [this](QWidget* owner, const QString&) {
        return platform_.desktop.ChooseFolder(owner, QStringLiteral("Select a folder"));
    };
    return choices;
}
