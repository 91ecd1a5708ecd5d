#pragma once

#include "platform/platform.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The MP3 encoder window: builds the encoder's command line, chooses the WAV
// files to encode, and starts the encoder. It holds the command line and the
// file selection that every conversion uses.
class Form3 : public QWidget {
    Q_OBJECT

  public:
    using MessageSink = std::function<void(const QString&)>;

    // Messages go through `showMessage`, which knows whether anyone is there.
    Form3(Platform platform, MessageSink showMessage, QWidget* parent = nullptr);

    // Reads the command line and the recording folder afresh.
    void Load();
    // Starts the encoder with the command line and the file selection.
    void RunEncoderCommand();
    void SaveEncoderSettings();

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* Combo2;
    QLabel* Label3;
    QLineEdit* Text1;
    QPushButton* Command6; // Browse...
    QFrame* Shape1;
    QLabel* Label4;
    QLineEdit* Text3;
    QLabel* Label2;
    QPushButton* Command2; // Clear
    QPushButton* Command8; // Help
    QPushButton* Command1; // Encode
    QPushButton* Command3; // Close

  signals:
    // The Help button: the encoder help page is wanted.
    void helpRequested();

  private:
    void Browse();
    QString SettingsPath() const;

    Platform platform_;
    MessageSink showMessage_;
    bool toldSettingsNotSaved_ = false;
};
