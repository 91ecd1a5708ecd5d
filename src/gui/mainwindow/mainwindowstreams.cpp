// Internet streams: the remembered list of addresses in the address box,
// its file, and playing an address so that it can be recorded.
#include "mainwindow.h"

#include "gui/pictures/colours.h"
#include "platform/streamplayer.h"

#include "core/streams/streamaddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kGoTip = QStringLiteral("Connect to Internet stream");
}

// Once, as the window is built; what the player tries shows from then on.
void MainWindow::LoadStreamList() {
    stations_.Load();
    addressBox->addItems(stations_.addresses());
    connect(&platform_.streamPlayer, &StreamPlayer::connecting, this, &MainWindow::StreamConnecting,
            Qt::UniqueConnection);
}

void MainWindow::PlayStream(const QString& address) {
    goButton->setToolTip(kGoTip);
    if (!address.trimmed().isEmpty())
        StreamConnecting(address, 0, 0);
    platform_.streamPlayer.Play(address);
}

// The address the player tries, and which entry of its playlist it is.
void MainWindow::StreamConnecting(const QString& candidate, int entry, int entries) {
    const QString shown = ElidedForDisplay(candidate, kAddressCharacters);
    ShowStreamStatus(entry > 0 ? QStringLiteral("Connecting to %1, trying entry %2 of %3")
                                     .arg(shown)
                                     .arg(entry)
                                     .arg(entries)
                               : QStringLiteral("Connecting to %1...").arg(shown),
                     false);
}

// The command line's recording records what it chose: no other station
// starts under it.
void MainWindow::StartStreamOnOpen() {
    if (setup_.streamWhenOpened() != Qt::Unchecked && !run_.commandLine())
        PlayStream(addressBox->currentText());
}

// Plays the address; once it plays, the list remembers it. An empty box
// plays nothing.
void MainWindow::Go() {
    const QString address = CleanStreamAddress(WithoutControlCharacters(addressBox->currentText()));
    if (address.isEmpty())
        return;
    addressBox->setEditText(address);
    addressToRemember_ = address;
    PlayStream(address);
}

// An address that Go started is added to the list when the list does not
// hold it yet; one that fails is never kept.
void MainWindow::StreamPlaying(const QString& address) {
    recorder_.SetStationTag(address); // for the recording's tags
    recorder_.SetStreamTitle({});
    goButton->setToolTip(address);
    ShowStreamStatus(QStringLiteral("Playing %1").arg(address), false);
    if (address != std::exchange(addressToRemember_, QString()))
        return;
    const StreamStations::Remembered go = stations_.Remember(address);
    if (!go.added)
        return;
    const QString shown = addressBox->currentText();
    addressBox->addItem(go.address);
    addressBox->setEditText(shown);
    if (!go.saved)
        StreamListNotSaved();
}

// Under the address box: connecting, playing and its title, or why not;
// each replaces the one before.
void MainWindow::ShowStreamStatus(const QString& text, bool failure) {
    streamStatusLabel->setText(ElidedForDisplay(text, kStatusCharacters));
    streamStatusLabel->setToolTip(ElidedForDisplay(text, 1000));
    QPalette colours = streamStatusLabel->palette();
    colours.setColor(QPalette::WindowText, failure ? kFailureColour : kLabelColour);
    streamStatusLabel->setPalette(colours);
}

void MainWindow::DeleteLast() {
    if (stations_.addresses().isEmpty())
        return;
    const QString text = addressBox->currentText();
    const bool saved = stations_.DeleteLast();
    addressBox->removeItem(addressBox->count() - 1);
    addressBox->setEditText(text); // the box keeps showing what it showed
    SaveStreamAddress();
    if (!saved)
        StreamListNotSaved();
}

void MainWindow::DeleteAll() {
    if (!platform_.dialogs.AskYesNo(
            this, QStringLiteral("Are you sure you want to delete ALL Internet Stream Addresses?"),
            QStringLiteral("Delete Internet Stream Addresses")))
        return;
    const bool saved = stations_.DeleteAll();
    addressBox->clear();
    addressBox->setEditText(QString());
    if (!saved)
        StreamListNotSaved();
    SaveStreamAddress();
}

// The list in the window stays as it is; the user hears of it once a run.
void MainWindow::StreamListNotSaved() {
    if (std::exchange(toldStreamListFailure_, true))
        return;
    ShowMessage(
        QStringLiteral(
            "The list of Internet Stream Addresses could not be saved in \"%1\". Changes to the "
            "list last only until the program closes.")
            .arg(QDir::toNativeSeparators(stations_.file())));
}

// Shown in the window; as a message box too when someone is there to close it.
void MainWindow::StreamFailed(const QString& address, const QString& reason) {
    goButton->setToolTip(kGoTip);
    if (address == addressToRemember_)
        addressToRemember_.clear();
    // The address on one line: a box as wide as a long address is no use.
    const QString text = QStringLiteral("The stream \"%1\" could not be played: %2.")
                             .arg(ElidedForDisplay(address, kAddressCharacters), reason);
    ShowStreamStatus(text, true);
    if (run_.Unattended())
        qWarning("%s", qPrintable(text));
    else
        ShowMessage(text, Dialogs::Icon::Critical);
}
