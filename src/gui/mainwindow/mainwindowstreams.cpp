// Internet streams: the remembered list of addresses in the address box,
// its file, and playing an address so that it can be recorded.
#include "mainwindow.h"

#include "core/files/paths.h"
#include "core/streams/streamaddress.h"
#include "core/streams/streamlist.h"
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
    addressBox->addItems(
        ReadStreamList(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile))));
}

QStringList MainWindow::StreamEntries() const {
    QStringList entries;
    for (int i = 0; i < addressBox->count(); ++i)
        entries << addressBox->itemText(i);
    return entries;
}

void MainWindow::PlayStream(const QString& address) {
    streamStatusLabel->clear();
    goButton->setToolTip(kGoTip);
    platform_.streamPlayer.Navigate(address);
}

void MainWindow::StartStreamOnOpen() {
    if (streamOnOpenBox->isChecked())
        PlayStream(addressBox->currentText());
}

// Plays the address, and remembers it when the list does not hold it yet
// (compared exactly, letter case included).
void MainWindow::Go() {
    const QString address = CleanStreamAddress(addressBox->currentText());
    addressBox->setEditText(address);
    PlayStream(address);
    if (StreamEntries().contains(address, Qt::CaseSensitive))
        return;
    addressBox->addItem(address);
    addressBox->setEditText(address);
    if (!AppendStreamEntry(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile)),
                           address))
        StreamListNotSaved();
}

void MainWindow::DeleteLast() {
    if (addressBox->count() == 0)
        return;
    const QString text = addressBox->currentText();
    addressBox->removeItem(addressBox->count() - 1);
    addressBox->setEditText(text); // the box keeps showing what it showed
    SaveSettings();
    SaveStreamList();
}

void MainWindow::DeleteAll() {
    if (!platform_.dialogs.AskYesNo(
            this, QStringLiteral("Are you sure you want to delete ALL Internet Stream Addresses?"),
            QStringLiteral("Delete Internet Stream Addresses")))
        return;
    addressBox->clear();
    addressBox->setEditText(QString());
    SaveStreamList();
    SaveSettings();
}

void MainWindow::SaveStreamList() {
    if (!WriteStreamList(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile)),
                         StreamEntries()))
        StreamListNotSaved();
}

// The list in the window stays as it is; the user hears of it once a run.
void MainWindow::StreamListNotSaved() {
    if (std::exchange(toldStreamListFailure_, true))
        return;
    ShowMessage(
        QStringLiteral(
            "The list of Internet Stream Addresses could not be saved in \"%1\". Changes to the "
            "list last only until the program closes.")
            .arg(QDir::toNativeSeparators(
                JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile)))));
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
