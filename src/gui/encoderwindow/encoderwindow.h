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
// files to encode, and starts the encoder. The command line it saves gives
// the options of the conversion after each recording too.
class EncoderWindow : public QWidget {
    Q_OBJECT

  public:
    using MessageSink = std::function<void(const QString&)>;

    // Messages go through `showMessage`, which knows whether anyone is there.
    EncoderWindow(Platform platform, MessageSink showMessage, QWidget* parent = nullptr);

    // Reads the command line and the recording folder afresh.
    void Load();
    // Starts the encoder with the command line and the file selection.
    void RunEncoderCommand();
    void SaveEncoderSettings();

    QGroupBox* bitrateGroup;
    QLabel* bitrateCaption;
    QComboBox* bitrateBox;
    QLabel* filesCaption;
    QLineEdit* filesEdit;
    QPushButton* browseButton; // Browse...
    QFrame* commandPanel;
    QLabel* commandCaption;
    QLineEdit* commandEdit;
    QLabel* exampleLabel;
    QPushButton* clearButton;  // Clear
    QPushButton* helpButton;   // Help
    QPushButton* encodeButton; // Encode
    QPushButton* closeButton;  // Close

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
