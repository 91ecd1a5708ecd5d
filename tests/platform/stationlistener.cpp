/*
 * Records every signal a StationByteSource emits into the listener's public fields for a test to
 * read afterwards; later answers and failures overwrite earlier ones, while bytes and titles
 * accumulate in arrival order.
 */
#include "stationlistener.h"

StationListener::StationListener(StationByteSource& source) {
    connect(&source, &StationByteSource::answered, this,
            [this](int code, const QByteArray& type, const QString& name) {
                status = code;
                contentType = type;
                stationName = name;
                ++answers;
            });
    connect(&source, &StationByteSource::bytes, this, [this](const QByteArray& data) {
        // Counts only data emitted while no answer has arrived yet.
        if (answers == 0)
            bytesBeforeAnswer += data.size();
        received += data;
    });
    connect(&source, &StationByteSource::title, this, [this](qint64 offset, const QString& text) {
        titles.append({offset, text});
    });
    connect(&source, &StationByteSource::failed, this,
            [this](const QString& reason) { failure = reason; });
    connect(&source, &StationByteSource::ended, this, [this] { ended = true; });
}
