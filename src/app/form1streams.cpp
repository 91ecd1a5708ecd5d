// Internet streams: the remembered list of addresses in the address box,
// its file, and playing an address so that it can be recorded.
#include "form1.h"

#include "common/paths.h"
#include "platform/streamplayer.h"
#include "streams/streamaddress.h"
#include "streams/streamlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kGoTip = QStringLiteral("Connect to Internet stream");
}

void Form1::LoadStreamList() {
    cboURL->addItems(
        ReadStreamList(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile))));
}

QStringList Form1::StreamEntries() const {
    QStringList entries;
    for (int i = 0; i < cboURL->count(); ++i)
        entries << cboURL->itemText(i);
    return entries;
}

void Form1::PlayStream(const QString& address) {
    lblStreamStatus->clear();
    cmdGo->setToolTip(kGoTip);
    platform_.streamPlayer.Navigate(address);
}

void Form1::StartStreamOnOpen() {
    if (Check3->isChecked())
        PlayStream(cboURL->currentText());
}

// Plays the address, and remembers it when the list does not hold it yet
// (compared exactly, letter case included).
void Form1::Go() {
    const QString address = CleanStreamAddress(cboURL->currentText());
    cboURL->setEditText(address);
    PlayStream(address);
    if (StreamEntries().contains(address, Qt::CaseSensitive))
        return;
    cboURL->addItem(address);
    cboURL->setEditText(address);
    if (!AppendStreamEntry(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile)),
                           address))
        StreamListNotSaved();
}

void Form1::DeleteLast() {
    if (cboURL->count() == 0)
        return;
    const QString text = cboURL->currentText();
    cboURL->removeItem(cboURL->count() - 1);
    cboURL->setEditText(text); // the box keeps showing what it showed
    SaveSettings();
    SaveStreamList();
}

void Form1::DeleteAll() {
    if (!platform_.dialogs.AskYesNo(
            this, QStringLiteral("Are you sure you want to delete ALL Internet Stream Addresses?"),
            QStringLiteral("Delete Internet Stream Addresses")))
        return;
    cboURL->clear();
    cboURL->setEditText(QString());
    SaveStreamList();
    SaveSettings();
}

void Form1::SaveStreamList() {
    if (!WriteStreamList(JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile)),
                         StreamEntries()))
        StreamListNotSaved();
}

// The list in the window stays as it is; the user hears of it once a run.
void Form1::StreamListNotSaved() {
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
void Form1::StreamFailed(const QString& address, const QString& reason) {
    cmdGo->setToolTip(kGoTip);
    const QString text =
        QStringLiteral("The stream \"%1\" could not be played: %2.").arg(address, reason);
    lblStreamStatus->setText(text);
    lblStreamStatus->setToolTip(text);
    if (Unattended())
        qWarning("%s", qPrintable(text));
    else
        ShowMessage(text, Dialogs::Icon::Critical);
}
