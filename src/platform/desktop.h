#pragma once

#include <QString>

class QWidget;

// What the program asks of the desktop it runs on: the mixer where the
// recording input and its level are set, the file manager, the web browser
// and the folder chooser. Each opener returns false when nothing could be
// opened, so that the window can say what to do instead.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // The mixer on its page of recording inputs, or the desktop's own sound
    // settings when no such mixer is installed.
    virtual bool OpenRecordingMixer() = 0;
    // The folder in the file manager.
    virtual bool ShowFolder(const QString& folder) = 0;
    // The file's folder with the file selected where the file manager can
    // do that; the folder alone elsewhere.
    virtual bool ShowFile(const QString& file) = 0;
    virtual bool OpenWebPage(const QString& address) = 0;
    // Lets the user pick an existing folder or type its path. The chosen
    // folder's full path; empty when cancelled.
    virtual QString ChooseFolder(QWidget* owner, const QString& title) = 0;
};
