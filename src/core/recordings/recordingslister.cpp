/*
 * Runs one listing at a time on the global thread pool. List keeps the folder and either starts a
 * job or marks that it was asked again. The job posts its result to the lister's thread through
 * the shared mailbox. Done keeps that result as the known files, then either starts again or emits
 * listed.
 */
#include "recordingslister.h"

#include "recordinglisting.h"

#include <QMutex>
#include <QThreadPool>

// Shared by the lister and its jobs: a job posts its answer only while the
// lister lives, and the destructor takes the lister out under the same lock.
struct RecordingsLister::Mailbox {
    QMutex mutex;
    RecordingsLister* lister = nullptr;
};

RecordingsLister::RecordingsLister(QObject* parent)
    : RecordingsLister(ReadSoundFromHeaders, parent) {
}

RecordingsLister::RecordingsLister(SoundReader read, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<Mailbox>()), read_(std::move(read)) {
    mailbox_->lister = this;
}

RecordingsLister::~RecordingsLister() {
    const QMutexLocker locker(&mailbox_->mutex);
    mailbox_->lister = nullptr;
}

void RecordingsLister::List(const QString& folder) {
    folder_ = folder;
    if (running_) {
        askedAgain_ = true;
        return;
    }
    Start();
}

void RecordingsLister::Start() {
    running_ = true;
    askedAgain_ = false;
    QThreadPool::globalInstance()->start(
        [mailbox = mailbox_, folder = folder_, read = read_, known = known_] {
            QList<RecordingFile> recordings = ListRecordings(folder, read, known);
            // The lock keeps the destructor from clearing lister between this check and the post.
            const QMutexLocker locker(&mailbox->mutex);
            if (RecordingsLister* lister = mailbox->lister)
                QMetaObject::invokeMethod(
                    lister,
                    [lister, folder, recordings = std::move(recordings)] {
                        lister->Done(folder, recordings);
                    },
                    Qt::QueuedConnection);
        });
}

void RecordingsLister::Done(const QString& folder, const QList<RecordingFile>& recordings) {
    running_ = false;
    known_ = recordings;
    // When asked again while this listing ran, its result is kept as known but not told, and a
    // listing of the latest folder begins.
    if (askedAgain_) {
        Start();
        return;
    }
    emit listed(folder, recordings);
}
