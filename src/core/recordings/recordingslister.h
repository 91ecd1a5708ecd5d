#pragma once

#include "recordingfile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Lists a folder's recordings on a worker thread, since reading the sound of
// many files, or of files on a slow disk, must not hold up a window. One
// listing at a time: asked again while one runs, it lists again once that
// ends, and only a listing begun after the last ask is told. A file that has
// not changed since the last listing is not read again.
class RecordingsLister : public QObject {
    Q_OBJECT

  public:
    // Reads the files with the core's own reader (WAV, MPEG, ADTS).
    explicit RecordingsLister(QObject* parent = nullptr);
    // `read` is called on the worker thread.
    explicit RecordingsLister(SoundReader read, QObject* parent = nullptr);
    // Returns at once; a listing under way ends on its own, unheard.
    ~RecordingsLister() override;

    void List(const QString& folder);

  signals:
    void listed(const QString& folder, const QList<RecordingFile>& recordings);

  private:
    struct Mailbox;

    void Start();
    void Done(const QString& folder, const QList<RecordingFile>& recordings);

    std::shared_ptr<Mailbox> mailbox_;
    SoundReader read_;
    QList<RecordingFile> known_; // as the last listing found them
    QString folder_;             // the folder last asked for
    bool running_ = false;
    bool askedAgain_ = false; // asked while a listing ran
};
