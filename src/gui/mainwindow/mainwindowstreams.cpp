// Internet streams: the remembered list of addresses in the address box,
// its file, and playing an address so that it can be recorded.
#include "mainwindow.h"

#include "platform/streamplayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kGoTip = QStringLiteral("Connect to Internet stream");
}

void MainWindow::LoadStreamList() {
    stations_.Load();
    addressBox->addItems(stations_.addresses());
}

void MainWindow::PlayStream(const QString& address) {
    streamStatusLabel->clear();
    goButton->setToolTip(kGoTip);
    platform_.streamPlayer.Play(address);
}

void MainWindow::StartStreamOnOpen() {
    if (streamOnOpenBox->isChecked())
        PlayStream(addressBox->currentText());
}

// Plays the address, and remembers it when the list does not hold it yet.
void MainWindow::Go() {
    const StreamStations::Remembered go = stations_.Remember(addressBox->currentText());
    addressBox->setEditText(go.address);
    PlayStream(go.address);
    if (!go.added)
        return;
    addressBox->addItem(go.address);
    addressBox->setEditText(go.address);
    if (!go.saved)
        StreamListNotSaved();
}

void MainWindow::DeleteLast() {
    if (stations_.addresses().isEmpty())
        return;
    const QString text = addressBox->currentText();
    const bool saved = stations_.DeleteLast();
    addressBox->removeItem(addressBox->count() - 1);
    addressBox->setEditText(text); // the box keeps showing what it showed
    SaveSettings();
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
    SaveSettings();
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
    const QString text =
        QStringLiteral("The stream \"%1\" could not be played: %2.").arg(address, reason);
    streamStatusLabel->setText(text);
    streamStatusLabel->setToolTip(text);
    if (Unattended())
        qWarning("%s", qPrintable(text));
    else
        ShowMessage(text, Dialogs::Icon::Critical);
}
