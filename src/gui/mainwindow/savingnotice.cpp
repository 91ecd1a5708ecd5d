/*
 * A tool window with a word-wrapped message and a progress bar from 0 to 100 that stays hidden
 * until the first ShowProgress. Its size is fixed and follows the bar: 360 by 90 without it, 360
 * by 120 with it. HideProgress hides the bar, zeroes it and shrinks the window again.
 */
#include "savingnotice.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

SavingNotice::SavingNotice(QWidget* parent)
    // A fixed small window with a title and no minimise or maximise button,
    // kept out of the task bar.
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Tandix - File Saving in Progress"));
    // Closing this notice is not counted when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    message = new QLabel(
        QStringLiteral(
            "Please be patient while the recording is being saved. This may take several "
            "minutes depending on the size of the recording and the speed of your "
            "computer."),
        this);
    message->setWordWrap(true);
    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(progress);
    HideProgress();
}

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 90;
constexpr int kHeightWithProgress = 120;
} // namespace

void SavingNotice::ShowProgress(int percent) {
    progress->setValue(percent);
    // Only a save's first report shows the bar and grows the window.
    if (progress->isHidden()) {
        progress->show();
        setFixedSize(kWidth, kHeightWithProgress);
    }
}

void SavingNotice::HideProgress() {
    progress->hide();
    progress->setValue(0);
    setFixedSize(kWidth, kHeight);
}
