#include "gststreamplayer.h"

#include "streams/playlist.h"

#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <utility>

namespace {

// playbin's flag for audio only: no video or subtitle windows.
constexpr guint kPlayAudioOnly = 0x2;
// How long a server may keep silent before the stream counts as failed.
constexpr guint kNetworkTimeoutSeconds = 10;
constexpr int kPlaylistTimeoutMs = 10000;
// The most a playlist may hold: the first entry is all that is read.
constexpr qint64 kPlaylistLimit = 1 << 20;

void OnSourceSetup(GstElement*, GstElement* source, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout"))
        g_object_set(source, "timeout", kNetworkTimeoutSeconds, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "user-agent"))
        g_object_set(source, "user-agent", "Tandix Audio Recorder/6.0", nullptr);
}

// A local file path becomes a file URI; anything else is taken as an address.
QString ToUri(const QString& address) {
    if (gst_uri_is_valid(address.toUtf8().constData()) && address.contains(QLatin1String("://")))
        return address;
    const QFileInfo file(address);
    if (file.exists()) {
        gchar* uri =
            gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), nullptr);
        const QString result = QString::fromUtf8(uri);
        g_free(uri);
        return result;
    }
    return address;
}

QString ErrorText(const GError* error) {
    QString text = QString::fromUtf8(error->message).trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

GstStreamPlayer::GstStreamPlayer(QObject* parent)
    : StreamPlayer(parent), network_(new QNetworkAccessManager(this)) {
}

void GstStreamPlayer::Prepare() {
    if (std::exchange(preparing_, true))
        return;
    teardown_.start([this] {
        gst_init(nullptr, nullptr);
        QMetaObject::invokeMethod(this, &GstStreamPlayer::Ready, Qt::QueuedConnection);
    });
}

void GstStreamPlayer::Ready() {
    ready_ = true;
    if (waiting_)
        Navigate(*std::exchange(waiting_, std::nullopt));
}

GstStreamPlayer::~GstStreamPlayer() {
    ++generation_;
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    teardown_.waitForDone();
}

void GstStreamPlayer::Navigate(const QString& address) {
    if (!ready_) {
        // Only the last address asked for plays once GStreamer is ready.
        waiting_ = address;
        if (!address.isEmpty())
            Prepare();
        return;
    }
    Release();
    address_ = address;
    if (address.isEmpty())
        return;
    if (!address.contains(QLatin1String("://")) && !QFileInfo::exists(address)) {
        FailLater(QStringLiteral("there is no such file"));
        return;
    }
    if (IsPlaylistAddress(address))
        ResolvePlaylist(address);
    else
        Play(ToUri(address));
}

// Shuts the playing pipeline down on another thread: a source that waits for
// a silent server may take a moment to let go.
void GstStreamPlayer::Release() {
    ++generation_;
    missingPlugin_.clear();
    reportedPlaying_ = false;
    if (GstElement* old = std::exchange(pipeline_, nullptr)) {
        teardown_.start([old] {
            gst_element_set_state(old, GST_STATE_NULL);
            gst_object_unref(old);
        });
    }
}

void GstStreamPlayer::Play(const QString& uri) {
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        Fail(QStringLiteral("the GStreamer player (playbin) is not installed"));
        return;
    }
    uri_ = uri;
    g_object_set(pipeline, "uri", uri.toUtf8().constData(), "flags", kPlayAudioOnly, nullptr);
    g_signal_connect(pipeline, "source-setup", G_CALLBACK(OnSourceSetup), nullptr);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(
        bus, reinterpret_cast<GstBusSyncHandler>(&GstStreamPlayer::OnBusMessage), this, nullptr);
    gst_object_unref(bus);
    g_object_set_data(G_OBJECT(pipeline), "tandix-generation",
                      reinterpret_cast<gpointer>(generation_));
    pipeline_ = pipeline;
    // Buffering messages are not acted on: pausing a live radio drops it out.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        FailLater(QStringLiteral("it cannot be opened"));
}

void GstStreamPlayer::ResolvePlaylist(const QString& address) {
    const quint64 generation = generation_;
    auto resolve = [this, address](const QByteArray& content, const QUrl& base) {
        if (IsHlsPlaylist(content)) {
            Play(address);
            return;
        }
        const QString entry = FirstPlaylistEntry(content, base);
        if (entry.isEmpty())
            Fail(QStringLiteral("the playlist holds no address"));
        else
            Play(ToUri(entry));
    };

    const QFileInfo local(address);
    if (local.isFile()) {
        QFile file(address);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(QStringLiteral("the playlist cannot be read"));
            return;
        }
        resolve(file.read(kPlaylistLimit), QUrl::fromLocalFile(local.absoluteFilePath()));
        return;
    }
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(kPlaylistTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation, resolve] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            Fail(reply->errorString());
            return;
        }
        resolve(reply->read(kPlaylistLimit), reply->url());
    });
}

// On a streaming thread: hands the messages the window needs to its thread.
int GstStreamPlayer::OnBusMessage(GstBus*, GstMessage* message, void* self) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_TAG:
    case GST_MESSAGE_ELEMENT:
    case GST_MESSAGE_STATE_CHANGED: {
        GstObject* pipeline = GST_MESSAGE_SRC(message);
        while (pipeline && GST_OBJECT_PARENT(pipeline))
            pipeline = GST_OBJECT_PARENT(pipeline);
        const auto generation = reinterpret_cast<quintptr>(
            pipeline ? g_object_get_data(G_OBJECT(pipeline), "tandix-generation") : nullptr);
        auto* player = static_cast<GstStreamPlayer*>(self);
        gst_message_ref(message);
        QMetaObject::invokeMethod(
            player, [player, generation, message] { player->Handle(generation, message); },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstStreamPlayer::Handle(quint64 generation, GstMessage* message) {
    const bool current = generation == generation_ && pipeline_;
    if (current) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const bool vague =
                error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FAILED;
            const QUrl url(uri_);
            if (!missingPlugin_.isEmpty())
                Fail(QStringLiteral("a decoder is missing (%1)").arg(missingPlugin_));
            else if (vague && (url.scheme() == QLatin1String("http") ||
                               url.scheme() == QLatin1String("https")))
                Diagnose(uri_); // the HTTP source says only that its stream stopped
            else
                Fail(ErrorText(error));
            g_error_free(error);
            break;
        }
        case GST_MESSAGE_EOS: {
            const QString address = address_;
            Release();
            emit stopped(address);
            break;
        }
        case GST_MESSAGE_TAG: {
            GstTagList* tags = nullptr;
            gst_message_parse_tag(message, &tags);
            gchar* title = nullptr;
            if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &title) && title && *title)
                emit titleChanged(QString::fromUtf8(title));
            g_free(title);
            gst_tag_list_unref(tags);
            break;
        }
        case GST_MESSAGE_ELEMENT:
            if (gst_is_missing_plugin_message(message)) {
                gchar* description = gst_missing_plugin_message_get_description(message);
                missingPlugin_ = QString::fromUtf8(description);
                g_free(description);
            }
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_) && !reportedPlaying_) {
                GstState state = GST_STATE_NULL;
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                if (state == GST_STATE_PLAYING) {
                    reportedPlaying_ = true;
                    emit playing(address_);
                }
            }
            break;
        default:
            break;
        }
    }
    gst_message_unref(message);
}

void GstStreamPlayer::Fail(const QString& reason) {
    const QString address = address_;
    Release();
    emit failed(address, reason);
}

// Reports a failure found before anything could play, as any other: later.
void GstStreamPlayer::FailLater(const QString& reason) {
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, reason] {
            if (generation == generation_)
                Fail(reason);
        },
        Qt::QueuedConnection);
}

// Asks the server itself what went wrong, without waiting for it.
void GstStreamPlayer::Diagnose(const QString& uri) {
    Release();
    const quint64 generation = generation_;
    QNetworkRequest request{QUrl(uri)};

    request.setTransferTimeout(kPlaylistTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    auto report = [this, reply, generation] {
        if (reply->property("reported").toBool())
            return;
        reply->setProperty("reported", true);
        const QString reason = reply->error() != QNetworkReply::NoError
                                   ? reply->errorString()
                                   : QStringLiteral("the server sent nothing that could be played");
        reply->abort();
        reply->deleteLater();
        if (generation == generation_)
            Fail(reason);
    };
    // The answer's headers are enough; a live stream would never finish.
    connect(reply, &QNetworkReply::metaDataChanged, this, report);
    connect(reply, &QNetworkReply::finished, this, report);
}
