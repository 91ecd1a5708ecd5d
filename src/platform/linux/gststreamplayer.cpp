#include "gststreamplayer.h"

#include "core/streams/playlist.h"

#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <utility>

namespace {

// playbin's flag for audio only: no video or subtitle windows.
constexpr guint kPlayAudioOnly = 0x2;
// The user hears sound, or learns why not, within this of a try's start.
constexpr int kStartDeadlineSeconds = 10;
// How long the HTTP source waits on a silent connection before it reconnects:
// longer than the start deadline, so that a server that falls silent at the
// start is reported in plain words by the deadline, not by the source.
constexpr guint kSourceTimeoutSeconds = 15;
// The most of a playlist that is read.
constexpr qint64 kPlaylistLimit = 1 << 20;
// Enough of the start of a playlist to tell it from a stream; a stream whose
// Content-Type says nothing is given up after this much.
constexpr qsizetype kSniffBytes = 4096;
// Playlists that lead to playlists deeper than this lead in a loop.
constexpr int kMostNestedPlaylists = 4;
constexpr const char* kUserAgent = "Tandix Audio Recorder/6.0";

// The plugins that a stream needs, in the order a pipeline asks for them:
// loaded ahead of the first stream, they are not loaded while it waits (a
// tenth of a second or more of its start). A pipeline that asks for a plugin
// while another is being loaded waits for that, so these come before the big
// set of typefinders (libav's among them).
constexpr const char* kStreamPlugins[] = {
    "coreelements", "playback",      "soup",   "typefindfunctions", "icydemux",
    "id3demux",     "audioparsers",  "mpg123", "autodetect",        "pulseaudio",
    "audioconvert", "audioresample", "volume"};

void OnSourceSetup(GstElement*, GstElement* source, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout"))
        g_object_set(source, "timeout", kSourceTimeoutSeconds, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "user-agent"))
        g_object_set(source, "user-agent", kUserAgent, nullptr);
}

void PreloadPlugins() {
    for (const char* name : kStreamPlugins) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
    // Every typefinder's plugin, as the first typefind would load them.
    GList* finders = gst_type_find_factory_get_list();
    for (GList* item = finders; item; item = item->next) {
        if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(item->data)))
            gst_object_unref(loaded);
    }
    gst_plugin_feature_list_free(finders);
}

bool IsLocal(const QString& address) {
    return !address.contains(QLatin1String("://")) ||
           address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// An address that the program itself can fetch to read or ask about.
bool IsWeb(const QString& address) {
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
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

QString WithoutFullStop(QString text) {
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString RedirectLoop() {
    return QStringLiteral("the server redirects in a loop");
}

QString NoAnswer() {
    return QStringLiteral("the server did not answer within %1 s").arg(kStartDeadlineSeconds);
}

QString NoSound() {
    return QStringLiteral("the server sent no sound within %1 s").arg(kStartDeadlineSeconds);
}

QString NothingPlayable() {
    return QStringLiteral("the server sent nothing that could be played");
}

// Why a fetch failed, in the words a server or the network gives.
QString FetchFailure(QNetworkReply* reply) {
    if (reply->error() == QNetworkReply::TooManyRedirectsError)
        return RedirectLoop();
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400 &&
        !phrase.isEmpty())
        return phrase;
    return WithoutFullStop(reply->errorString());
}

// A Content-Type that names sound or pictures, which no playlist is served as
// (but ASX, which comes as video/x-ms-asf and its kin, and is told by content).
bool IsMediaType(const QByteArray& contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (PlaylistFormatOfContentType(type) != PlaylistFormat::None ||
        type.startsWith("video/x-ms-") || type.startsWith("audio/x-ms-"))
        return false;
    return type.startsWith("audio/") || type.startsWith("video/") || type == "application/ogg";
}

// Whether what has come so far may still be a playlist; complete lines only.
bool MayBePlaylist(const QByteArray& start, const QByteArray& contentType) {
    const qsizetype lineEnd = start.lastIndexOf('\n');
    return RecognisePlaylist(lineEnd < 0 ? start : start.left(lineEnd + 1), contentType) !=
           PlaylistFormat::None;
}

QByteArray ContentType(const GstStructure* headers) {
    QByteArray type;
    gst_structure_foreach(
        headers,
        [](GQuark field, const GValue* value, gpointer found) -> gboolean {
            if (g_ascii_strcasecmp(g_quark_to_string(field), "Content-Type") == 0 &&
                G_VALUE_HOLDS_STRING(value))
                *static_cast<QByteArray*>(found) = g_value_get_string(value);
            return TRUE;
        },
        &type);
    return type;
}

} // namespace

GstStreamPlayer::GstStreamPlayer(QObject* parent)
    : StreamPlayer(parent), network_(new QNetworkAccessManager(this)) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(kStartDeadlineSeconds * 1000);
    connect(&deadline_, &QTimer::timeout, this, &GstStreamPlayer::DeadlinePassed);
}

void GstStreamPlayer::Prepare() {
    if (std::exchange(preparing_, true))
        return;
    teardown_.start([this] {
        gst_init(nullptr, nullptr);
        QMetaObject::invokeMethod(this, &GstStreamPlayer::Ready, Qt::QueuedConnection);
        PreloadPlugins();
    });
}

void GstStreamPlayer::Ready() {
    ready_ = true;
    if (waiting_)
        Navigate(*std::exchange(waiting_, std::nullopt));
}

GstStreamPlayer::~GstStreamPlayer() {
    ++generation_;
    DropFetch();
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
    EndAttempt();
    address_ = address;
    pending_.clear();
    lastReason_.clear();
    played_ = false;
    if (address.isEmpty())
        return;
    pending_.append(Candidate{address});
    TryNext();
}

void GstStreamPlayer::TryNext() {
    EndAttempt();
    if (pending_.isEmpty()) {
        Fail(lastReason_);
        return;
    }
    current_ = pending_.takeFirst();
    const QString& address = current_.address;
    if (!address.contains(QLatin1String("://")) && !QFileInfo::exists(address))
        AttemptFailed(QStringLiteral("there is no such file"));
    else if (!current_.asIs && IsPlaylistAddress(address) && (IsLocal(address) || IsWeb(address)))
        Read(std::nullopt);
    else
        Play(current_);
}

void GstStreamPlayer::Play(const Candidate& candidate) {
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        pending_.clear();
        AttemptFailed(QStringLiteral("the GStreamer player (playbin) is not installed"));
        return;
    }
    current_ = candidate;
    g_object_set(pipeline, "uri", ToUri(candidate.address).toUtf8().constData(), "flags",
                 kPlayAudioOnly, nullptr);
    g_signal_connect(pipeline, "source-setup", G_CALLBACK(OnSourceSetup), nullptr);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(
        bus, reinterpret_cast<GstBusSyncHandler>(&GstStreamPlayer::OnBusMessage), this, nullptr);
    gst_object_unref(bus);
    g_object_set_data(G_OBJECT(pipeline), "tandix-generation",
                      reinterpret_cast<gpointer>(generation_));
    pipeline_ = pipeline;
    if (!IsLocal(candidate.address) && !deadline_.isActive())
        deadline_.start();
    // Buffering messages are not acted on: pausing a live radio drops it out.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        AttemptFailed(QStringLiteral("it cannot be opened"));
}

void GstStreamPlayer::Read(std::optional<QString> failure) {
    ReleasePipeline();
    const QString& address = current_.address;
    if (!IsLocal(address)) {
        if (!deadline_.isActive())
            deadline_.start();
        Fetch(QUrl(address), std::move(failure));
        return;
    }
    const QString path =
        address.contains(QLatin1String("://")) ? QUrl(address).toLocalFile() : address;
    const QFileInfo local(path);
    QFile file(path);
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!local.isFile() || !file.open(QIODevice::ReadOnly)) {
        AttemptFailed(failure.value_or(QStringLiteral("the playlist cannot be read")));
        return;
    }
    Resolve(file.read(kPlaylistLimit), path, QUrl::fromLocalFile(local.absoluteFilePath()), {},
            failure);
}

void GstStreamPlayer::Fetch(const QUrl& url, std::optional<QString> failure) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    QNetworkReply* reply = network_->get(request);
    fetch_ = reply;
    auto content = std::make_shared<QByteArray>();
    // Ends the fetch with what has come: its final address is the base of
    // relative entries.
    auto done = [this, reply, content, failure](bool mayBePlaylist) {
        const QUrl final = reply->url();
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        DropFetch();
        if (mayBePlaylist)
            Resolve(*content, final.toString(), final, type, failure);
        else if (failure)
            AttemptFailed(*failure);
        else
            Play(Candidate{current_.address, current_.depth, true}); // a stream after all
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, done] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400)
            return; // followed
        answered_ = true;
        if (status < 300 &&
            IsMediaType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()))
            done(false);
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, content, done] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
            return; // an error page or a redirect: only its status matters
        *content += reply->read(kPlaylistLimit - content->size());
        if (content->size() >= kPlaylistLimit)
            done(true);
        else if (content->size() >= kSniffBytes &&
                 !MayBePlaylist(*content,
                                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()))
            done(false);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, content, done] {
        if (reply->error() != QNetworkReply::NoError) {
            const QString reason = FetchFailure(reply);
            DropFetch();
            AttemptFailed(reason);
            return;
        }
        *content += reply->read(kPlaylistLimit - content->size());
        done(true);
    });
}

void GstStreamPlayer::Resolve(const QByteArray& content, const QString& self, const QUrl& base,
                              const QByteArray& contentType,
                              const std::optional<QString>& failure) {
    PlaylistFormat format = RecognisePlaylist(content, contentType);
    if (failure && (played_ || format == PlaylistFormat::Hls))
        format = PlaylistFormat::None; // the player has had its go at it
    else if (!failure && format == PlaylistFormat::None)
        format = PlaylistFormatOfAddress(current_.address);
    if (format == PlaylistFormat::None) {
        AttemptFailed(failure.value_or(NothingPlayable()));
        return;
    }
    if (format == PlaylistFormat::Hls) {
        Play(Candidate{self, current_.depth, true});
        return;
    }
    if (current_.depth >= kMostNestedPlaylists) {
        AttemptFailed(QStringLiteral("the playlists lead to one another in a loop"));
        return;
    }
    const QStringList entries = PlaylistEntries(content, base, format);
    if (entries.isEmpty()) {
        AttemptFailed(QStringLiteral("the playlist holds no address"));
        return;
    }
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        pending_.prepend(Candidate{entries[i], current_.depth + 1});
    TryNext();
}

// The try failed: the next candidate on a later turn of the event loop (a
// long list of missing files must not nest calls), or the report.
void GstStreamPlayer::AttemptFailed(const QString& reason) {
    lastReason_ = reason;
    if (played_ || pending_.isEmpty()) {
        Fail(reason);
        return;
    }
    EndAttempt();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == generation_)
                TryNext();
        },
        Qt::QueuedConnection);
}

// Reports the failure of the address asked for, once, after Navigate has
// returned.
void GstStreamPlayer::Fail(const QString& reason) {
    const QString address = address_;
    pending_.clear();
    EndAttempt();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, address, reason] {
            if (generation == generation_)
                emit failed(address, reason);
        },
        Qt::QueuedConnection);
}

void GstStreamPlayer::EndAttempt() {
    ReleasePipeline();
    DropFetch();
    deadline_.stop();
    answered_ = false;
    redirectLoop_ = false;
    missingPlugin_.clear();
}

// Shuts the pipeline down on another thread: a source that waits for a silent
// server may take a moment to let go. Its late messages are ignored.
void GstStreamPlayer::ReleasePipeline() {
    ++generation_;
    if (GstElement* old = std::exchange(pipeline_, nullptr)) {
        teardown_.start([old] {
            gst_element_set_state(old, GST_STATE_NULL);
            gst_object_unref(old);
        });
    }
}

void GstStreamPlayer::DropFetch() {
    if (QNetworkReply* reply = std::exchange(fetch_, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void GstStreamPlayer::DeadlinePassed() {
    AttemptFailed(answered_ ? NoSound() : NoAnswer());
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
        case GST_MESSAGE_ERROR:
            HandleError(message);
            break;
        case GST_MESSAGE_EOS: {
            const QString address = address_;
            pending_.clear();
            EndAttempt();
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
            } else if (const GstStructure* structure = gst_message_get_structure(message);
                       structure && gst_structure_has_name(structure, "http-headers")) {
                HandleHttpHeaders(structure);
            }
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_) && !played_) {
                GstState state = GST_STATE_NULL;
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                if (state == GST_STATE_PLAYING) {
                    played_ = true;
                    pending_.clear();
                    deadline_.stop();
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

void GstStreamPlayer::HandleError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const bool vague = error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FAILED;
    // What came is not something the player knows how to play.
    const bool unknownContent =
        (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
        (error->domain == GST_STREAM_ERROR && (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                                               error->code == GST_STREAM_ERROR_WRONG_TYPE ||
                                               error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
                                               error->code == GST_STREAM_ERROR_DEMUX));
    const QString reason = !missingPlugin_.isEmpty()
                               ? QStringLiteral("a decoder is missing (%1)").arg(missingPlugin_)
                               : WithoutFullStop(QString::fromUtf8(error->message));
    g_error_free(error);

    const bool web = IsWeb(current_.address);
    if (redirectLoop_)
        AttemptFailed(RedirectLoop());
    else if (unknownContent && !played_ && !current_.asIs && (web || IsLocal(current_.address)))
        Read(reason); // perhaps a playlist
    else if (vague && web)
        Read(
            NothingPlayable()); // the HTTP source says only that its stream stopped: ask the server
    else
        AttemptFailed(reason);
}

void GstStreamPlayer::HandleHttpHeaders(const GstStructure* headers) {
    guint status = 0;
    gst_structure_get_uint(headers, "http-status-code", &status);
    if (status == 0)
        return; // no answer yet
    answered_ = true;
    // The source reports only the answer it did not follow: a redirect it
    // gave up on after many.
    redirectLoop_ =
        status >= 300 && status < 400 && gst_structure_has_field(headers, "redirection-uri");
    QByteArray type;
    GstStructure* response = nullptr;
    if (gst_structure_get(headers, "response-headers", GST_TYPE_STRUCTURE, &response, nullptr) &&
        response) {
        type = ContentType(response);
        gst_structure_free(response);
    }
    // GStreamer plays neither of these: read it now rather than after the
    // player gives up on it.
    const PlaylistFormat format = PlaylistFormatOfContentType(type);
    if (status < 300 && !played_ && !current_.asIs &&
        (format == PlaylistFormat::Pls || format == PlaylistFormat::Xspf))
        Read(NothingPlayable());
}
