#pragma once

#include "platform/desktop.h"

#include <QList>
#include <QStringList>

#include <functional>

class QUrl;

// The Linux desktop: pavucontrol or the desktop's sound settings as the
// recording mixer, the file manager and web browser through xdg-open (by way
// of QDesktopServices), the file manager's ShowItems over the session bus to
// select a file, and Qt's folder dialog.
class LinuxDesktop : public Desktop {
  public:
    // A program and its arguments, started without a shell.
    struct Program {
        QString name;
        QStringList arguments;
        bool operator==(const Program&) const = default;
    };
    // What the backend reaches the system through; tests give their own.
    struct Services {
        // The program's full path; empty when it is not installed.
        std::function<QString(const QString& name)> findProgram;
        // Starts it as a process of its own; false when it cannot be started.
        std::function<bool(const QString& path, const QStringList& arguments)> startProgram;
        // Opens a folder or a web page with the desktop's handler.
        std::function<bool(const QUrl& url)> openUrl;
        QString currentDesktop; // as XDG_CURRENT_DESKTOP names it
        QString sessionBus;     // the session bus's address; empty: there is none
    };

    // The system's own: the PATH, detached processes, QDesktopServices and
    // the session bus of the environment.
    static Services SystemServices();
    explicit LinuxDesktop(Services services = SystemServices());
    ~LinuxDesktop() override;

    bool OpenRecordingMixer() override;
    bool ShowFolder(const QString& folder) override;
    bool ShowFile(const QString& file) override;
    bool OpenWebPage(const QString& address) override;
    QString ChooseFolder(QWidget* owner, const QString& title) override;

    // The programs that open the recording mixer, best first: the PulseAudio
    // mixers on their input page, then the sound settings of the desktop
    // that `currentDesktop` names (a colon-separated list), and only of that
    // one: another desktop's settings program may refuse to run or show
    // settings that do not apply.
    static QList<Program> MixerPrograms(const QString& currentDesktop);

  private:
    Services services_;
    QString busConnection_; // the name of our connection; empty until connected
};
