// Record this Station: the station in the address box recorded as it is
// broadcast, by the recorder like any recording, in the station's own
// format. Nothing decodes it unless it also plays, so its level shows on the
// meters only then.
#include "mainwindow.h"

#include "core/recording/recorder.h"
#include "core/streams/streamaddress.h"
#include "platform/streamplayer.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

void MainWindow::ConnectStationRecording() {
    connect(recordStationButton, &QPushButton::clicked, this, [this] { RecordStation(); });
    connect(recordStationAction, &QAction::triggered, this, [this] { RecordStation(); });
    connect(&platform_.streamPlayer, &StreamPlayer::playing, this, [this](const QString& address) {
        playingStream_ = address;
        MetersFollowRecorder(recorder_.state());
    });
    auto silent = [this] {
        playingStream_.clear();
        MetersFollowRecorder(recorder_.state());
    };
    connect(&platform_.streamPlayer, &StreamPlayer::stopped, this, silent);
    connect(&platform_.streamPlayer, &StreamPlayer::failed, this, silent);
    connect(&platform_.streamPlayer, &StreamPlayer::levels, this,
            [this](const AudioLevels& levels) {
                if (recorder_.state() == RecorderState::Recording && StationHeard())
                    ShowLevels(levels);
            });
}

void MainWindow::RecordStation() {
    if (recorder_.busy())
        return;
    const QString address = CleanStreamAddress(WithoutControlCharacters(addressBox->currentText()));
    if (address.isEmpty()) {
        ShowStreamStatus(QStringLiteral("Type or choose the address of a station, then record it."),
                         true);
        addressBox->setFocus();
        return;
    }
    addressBox->setEditText(address);
    StartRecording(address);
}

bool MainWindow::StationHeard() const {
    const std::optional<StationSource>& station = recorder_.stationSource();
    return station && !playingStream_.isEmpty() && playingStream_ == station->address;
}
