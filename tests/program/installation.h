#pragma once

// The real program, for runs of the executable as a scheduled task would
// start it: copied into a folder of its own, or installed under a prefix.
#include "platform/testsignal.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtDebug>

#include <optional>

// A program folder with the program and its settings, a recording folder
// with a blank in its name, and a home of its own.
class Installation {
  public:
    // Copied into a folder of its own, everything beside it; or installed
    // with `cmake --install` under a prefix whose bin/ is read-only, the
    // settings in the home's configuration folder.
    enum class Layout { OwnFolder, Installed };

    // Scheduled: "Start recording when Audio Recorder opens" ticked, CD stereo,
    // with the minutes given; `stream` ticks "Start stream when Audio Recorder
    // opens" with that address; `encoder` ticks "Convert to MP3 after
    // recording stops." and installs that file as the encoder;
    // `convertToMp3` ticks it without an encoder.
    explicit Installation(const QByteArray& minutes, const QByteArray& stream = {},
                          const QString& encoder = {}, bool convertToMp3 = false,
                          Layout layout = Layout::OwnFolder)
        : layout_(layout) {
        QDir(dir_.path()).mkpath("My Recordings");
        QDir(dir_.path()).mkpath("home");
        QDir(dir_.path()).mkpath(settingsFolder());
        const QByteArray convert = encoder.isEmpty() && !convertToMp3 ? "0" : "1";
        const QByteArray startStream = stream.isEmpty() ? "0" : "1";
        ok_ = Place() &&
              (encoder.isEmpty() ||
               QFile::copy(encoder, dir_.filePath(settingsFolder() + "/bladeenc"))) &&
              (minutes.isNull() ||
               (Write(settingsFolder() + "/tndixrec.tdx",
                      "#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,\"" + minutes + "\"," + convert +
                          ",1," + startStream + ",\"" + stream + "\"\r\n") &&
                Write(settingsFolder() + "/tndixrec2.tdx",
                      "\"" + QFile::encodeName(recordings()) + "\"\r\n")));
    }

    ~Installation() {
        // The read-only bin/ would keep its files from being removed.
        if (layout_ == Layout::Installed)
            QFile::setPermissions(dir_.filePath(programFolder()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return ok_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString program() const { return dir_.filePath(programFolder() + "/tandix-audio-recorder"); }
    // Relative to the installation's folder.
    QString programFolder() const {
        return layout_ == Layout::Installed ? "dest/usr/bin" : "program";
    }
    QString settingsFolder() const {
        return layout_ == Layout::Installed ? "home/config/tandix-audio-recorder" : "program";
    }
    QString recordings() const { return dir_.filePath("My Recordings"); }

    // Starts the program with `arguments`; `changes` are set in its
    // environment, and what it writes to stderr is kept for Errors().
    void Start(QProcess& process, const QMap<QString, QString>& changes = {},
               const QStringList& arguments = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir_.filePath("home"));
        environment.insert("XDG_DATA_HOME", dir_.filePath("home/data"));
        environment.insert("XDG_CONFIG_HOME", dir_.filePath("home/config"));
        for (auto change = changes.begin(); change != changes.end(); ++change)
            environment.insert(change.key(), change.value());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setStandardErrorFile(path("stderr.txt"));
        process.start(program(), arguments);
    }

    QString Errors() const {
        QFile file(path("stderr.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // Waits until the unsaved recording holds sound, and gives how long ago
    // its first sound was seen (measured from then, not from the program's
    // start, which a loaded machine may make slow). Null when none comes.
    std::optional<QElapsedTimer> WaitForCapture(int timeoutMs = 60000) const {
        constexpr qint64 kHeaderBytes = 80;
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < timeoutMs) {
            const QFileInfoList files =
                QDir(path("home/data/tandix-audio-recorder/unsaved")).entryInfoList(QDir::Files);
            for (const QFileInfo& file : files) {
                if (file.size() > kHeaderBytes) {
                    QElapsedTimer sinceCapture;
                    sinceCapture.start();
                    return sinceCapture;
                }
            }
            QThread::msleep(5);
        }
        return std::nullopt;
    }

    // The one recording saved, read back; its name must be a generated one
    // with the start stamp of `started` (or the minute after).
    SoundFile Recording(const QDateTime& started) const {
        const QStringList saved = QDir(recordings()).entryList({"*.wav"}, QDir::Files);
        if (saved.size() != 1) {
            qWarning() << "recordings:" << saved;
            return {};
        }
        const QRegularExpression name(
            R"(^TandixRecording_(\d\d-\d\d-\d{4}_\d\d-\d\d)to\d\d-\d\d\.wav$)");
        const QString stamp = name.match(saved.first()).captured(1);
        if (stamp != started.toString("MM-dd-yyyy_HH-mm") &&
            stamp != started.addSecs(60).toString("MM-dd-yyyy_HH-mm")) {
            qWarning() << "unexpected name" << saved.first();
            return {};
        }
        return ReadSoundFile(QDir(recordings()).filePath(saved.first()));
    }

    QString SavedFile(const QString& suffix) const {
        const QStringList saved = QDir(recordings()).entryList({"*" + suffix}, QDir::Files);
        return saved.size() == 1 ? QDir(recordings()).filePath(saved.first()) : QString();
    }

    bool NothingLeftUnsaved() const {
        return QDir(path("home/data/tandix-audio-recorder/unsaved")).isEmpty();
    }

    // Writes a file of the installation, `name` relative to its folder.
    bool Write(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

  private:
    bool Place() const {
        if (layout_ == Layout::OwnFolder)
            return QDir(dir_.path()).mkpath("program") && QFile::copy(TANDIX_PROGRAM, program());
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", dir_.filePath("dest"));
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        install.setStandardOutputFile(QProcess::nullDevice());
        // A component of its own keeps the build's install_manifest.txt, by
        // which a person uninstalls, as the last real installation wrote it.
        install.start(TANDIX_CMAKE, {"--install", TANDIX_BUILD_DIR, "--prefix", "/usr",
                                     "--component", "Unspecified"});
        return install.waitForFinished(60000) && install.exitStatus() == QProcess::NormalExit &&
               install.exitCode() == 0 &&
               QFile::setPermissions(dir_.filePath(programFolder()),
                                     QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    QTemporaryDir dir_;
    Layout layout_;
    bool ok_ = false;
};
