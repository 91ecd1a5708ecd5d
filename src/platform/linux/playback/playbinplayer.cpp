#include "playbinplayer.h"

#include "core/streams/networkaddress.h"
#include "core/streams/playlistresolver.h"
#include "networkpagefetcher.h"

#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// playbin's flag for audio only: no video or subtitle windows.
constexpr guint kPlayAudioOnly = 0x2;
// How long the HTTP source waits on a silent connection before it reconnects:
// longer than the start deadline, so that a server that falls silent at the
// start is reported in plain words by the deadline, not by the source.
constexpr guint kSourceTimeoutSeconds = 15;
static_assert(kSourceTimeoutSeconds > PlaylistResolver::kStartDeadline.count());
// How often the level element reports the peaks of what plays: as often as
// the meters of a recording move.
constexpr guint64 kLevelIntervalNs = 100'000'000;
// The loudest 16-bit sample is 32767/32768 of full scale, -0.0003 dB.
constexpr double kClipDb = -0.001;

void OnSourceSetup(GstElement*, GstElement* source, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "timeout"))
        g_object_set(source, "timeout", kSourceTimeoutSeconds, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "user-agent"))
        g_object_set(source, "user-agent", NetworkPageFetcher::kUserAgent, nullptr);
}

// For a network address: a source element added anywhere in the pipeline
// (by an HLS demuxer for its segments, say) that reads no network address is
// kept from starting, and the pipeline fails. Called on the thread that adds
// it, before it starts.
bool IsSource(GstElement* element) {
    return GST_IS_URI_HANDLER(element) &&
           gst_uri_handler_get_uri_type(GST_URI_HANDLER(element)) == GST_URI_SRC;
}

QString UriOf(GstElement* source) {
    gchar* uri = gst_uri_handler_get_uri(GST_URI_HANDLER(source));
    const QString address = QString::fromUtf8(uri);
    g_free(uri);
    return address;
}

void RefuseLocalSource(GstBin* pipeline, GstBin*, GstElement* element, gpointer) {
    if (!IsSource(element))
        return;
    const QString address = UriOf(element);
    if (IsNetworkAddress(address))
        return;
    // The parts of a network source are its own business: RTSP receives its
    // sound on local UDP ports.
    for (GstObject* above = GST_OBJECT_PARENT(element); above && above != GST_OBJECT(pipeline);
         above = GST_OBJECT_PARENT(above)) {
        if (GST_IS_ELEMENT(above) && IsSource(GST_ELEMENT(above)) &&
            IsNetworkAddress(UriOf(GST_ELEMENT(above))))
            return;
    }
    // Its bin starts every child but a locked one.
    gst_element_set_locked_state(element, TRUE);
    GError* error =
        g_error_new(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED,
                    "a stream from the Internet may not open %s",
                    address.isEmpty() ? "a local source" : address.left(80).toUtf8().constData());
    // From the pipeline itself: a demuxer takes its sources' errors for
    // failed downloads and tries again.
    gst_element_post_message(GST_ELEMENT(pipeline),
                             gst_message_new_error(GST_OBJECT(pipeline), error, nullptr));
    g_error_free(error);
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

// What a GStreamer error says of what came.
PlayFault FaultOf(const GError* error) {
    if ((error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
        (error->domain == GST_STREAM_ERROR && (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                                               error->code == GST_STREAM_ERROR_WRONG_TYPE ||
                                               error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
                                               error->code == GST_STREAM_ERROR_DEMUX)))
        return PlayFault::UnknownContent;
    if (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_FAILED)
        return PlayFault::StreamStopped; // all the HTTP source says when its stream stops
    return PlayFault::Other;
}

} // namespace

PlaybinPlayer::PlaybinPlayer(QObject* parent) : QObject(parent) {
}

PlaybinPlayer::~PlaybinPlayer() {
    ++generation_;
    if (GstElement* pipeline = std::exchange(pipeline_, nullptr)) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    // The pipelines shut down elsewhere call back into this object until they are gone.
    teardown_.waitForDone();
}

void PlaybinPlayer::Play(const QString& address) {
    Release();
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        emit failed(QStringLiteral("the GStreamer player (playbin) is not installed"),
                    PlayFault::NoPlayer);
        return;
    }
    g_object_set(pipeline, "uri", ToUri(address).toUtf8().constData(), "flags", kPlayAudioOnly,
                 nullptr);
    g_signal_connect(pipeline, "source-setup", G_CALLBACK(OnSourceSetup), nullptr);
    if (IsNetworkAddress(address))
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(RefuseLocalSource), nullptr);
    if (GstElement* level = gst_element_factory_make("level", nullptr)) {
        g_object_set(level, "interval", kLevelIntervalNs, "post-messages", TRUE, nullptr);
        g_object_set(pipeline, "audio-filter", level, nullptr); // the pipeline takes it
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&PlaybinPlayer::OnBusMessage),
                             this, nullptr);
    gst_object_unref(bus);
    g_object_set_data(G_OBJECT(pipeline), "tandix-generation",
                      reinterpret_cast<gpointer>(generation_));
    pipeline_ = pipeline;
    // Buffering messages are not acted on: pausing a live radio drops it out.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        emit failed(QStringLiteral("it cannot be opened"), PlayFault::Other);
}

// Shuts the pipeline down on another thread: a source that waits for a silent
// server may take a moment to let go. Its late messages are ignored.
void PlaybinPlayer::Release() {
    ++generation_;
    redirectLoop_ = false;
    missingPlugin_.clear();
    if (GstElement* old = std::exchange(pipeline_, nullptr)) {
        teardown_.start([old] {
            gst_element_set_state(old, GST_STATE_NULL);
            gst_object_unref(old);
        });
    }
}

// On a streaming thread: hands the messages the window needs to its thread.
int PlaybinPlayer::OnBusMessage(GstBus*, GstMessage* message, void* self) {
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
        auto* player = static_cast<PlaybinPlayer*>(self);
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

void PlaybinPlayer::Handle(quint64 generation, GstMessage* message) {
    if (generation != generation_ || !pipeline_) {
        gst_message_unref(message);
        return;
    }
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        HandleError(message);
        break;
    case GST_MESSAGE_EOS:
        Release();
        emit ended();
        break;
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
        } else if (structure && gst_structure_has_name(structure, "level")) {
            HandleLevel(structure);
        }
        break;
    case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
            GstState state = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING)
                emit playing();
        }
        break;
    default:
        break;
    }
    gst_message_unref(message);
}

void PlaybinPlayer::HandleError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const PlayFault fault = redirectLoop_ ? PlayFault::RedirectLoop : FaultOf(error);
    const QString reason = !missingPlugin_.isEmpty()
                               ? QStringLiteral("a decoder is missing (%1)").arg(missingPlugin_)
                               : QString::fromUtf8(error->message);
    g_error_free(error);
    emit failed(reason, fault);
}

void PlaybinPlayer::HandleHttpHeaders(const GstStructure* headers) {
    guint status = 0;
    gst_structure_get_uint(headers, "http-status-code", &status);
    if (status == 0)
        return; // no answer yet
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
    emit answered(static_cast<int>(status), type);
}

// The level element's peaks, in dB of full scale, as the fractions the
// meters show.
void PlaybinPlayer::HandleLevel(const GstStructure* level) {
    const GValue* peaks = gst_structure_get_value(level, "peak");
    if (!peaks || !G_VALUE_HOLDS_BOXED(peaks))
        return;
    AudioLevels measured;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS // the level element still posts a GValueArray
        const auto* values = static_cast<const GValueArray*>(g_value_get_boxed(peaks));
    if (!values)
        return;
    measured.channels =
        static_cast<int>(std::min<guint>(values->n_values, AudioLevels::kMaxChannels));
    for (int channel = 0; channel < measured.channels; ++channel) {
        const double db = g_value_get_double(&values->values[channel]);
        measured.peaks[channel] = static_cast<float>(std::clamp(std::pow(10.0, db / 20), 0.0, 1.0));
        measured.clipped[channel] = db >= kClipDb;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    GstClockTime duration = kLevelIntervalNs;
    gst_structure_get_clock_time(level, "duration", &duration);
    measured.ms = static_cast<qint64>(duration / GST_MSECOND);
    if (measured.channels > 0)
        emit levels(measured);
}
