#include "gststreamplayer.h"

#include <gst/gst.h>

#include <utility>

namespace {

// The plugins that a stream needs, in the order a pipeline asks for them:
// loaded ahead of the first stream, they are not loaded while it waits (a
// tenth of a second or more of its start). A pipeline that asks for a plugin
// while another is being loaded waits for that, so these come before the big
// set of typefinders (libav's among them).
constexpr const char* kStreamPlugins[] = {
    "coreelements", "playback", "soup",       "typefindfunctions", "icydemux",     "id3demux",
    "audioparsers", "mpg123",   "autodetect", "pulseaudio",        "audioconvert", "audioresample",
    "volume",       "level"};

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

} // namespace

GstStreamPlayer::GstStreamPlayer(std::chrono::seconds searchDeadline, QObject* parent)
    : StreamPlayer(parent), resolver_(fetcher_, PlaylistResolver::kStartDeadline, searchDeadline) {
    connect(&resolver_, &PlaylistResolver::play, &playbin_, &PlaybinPlayer::Play);
    connect(&resolver_, &PlaylistResolver::connecting, this, &StreamPlayer::connecting);
    connect(&resolver_, &PlaylistResolver::release, &playbin_, &PlaybinPlayer::Release);
    connect(&resolver_, &PlaylistResolver::playing, this, &StreamPlayer::playing);
    connect(&resolver_, &PlaylistResolver::failed, this, &StreamPlayer::failed);
    connect(&playbin_, &PlaybinPlayer::playing, &resolver_, &PlaylistResolver::CandidatePlaying);
    connect(&playbin_, &PlaybinPlayer::answered, &resolver_, &PlaylistResolver::CandidateAnswered);
    connect(&playbin_, &PlaybinPlayer::failed, &resolver_, &PlaylistResolver::CandidateFailed);
    connect(&playbin_, &PlaybinPlayer::titleChanged, this, &StreamPlayer::titleChanged);
    connect(&playbin_, &PlaybinPlayer::levels, this, &StreamPlayer::levels);
    connect(&playbin_, &PlaybinPlayer::ended, this, &GstStreamPlayer::Ended);
}

GstStreamPlayer::~GstStreamPlayer() {
    resolver_.Stop();
    setUp_.waitForDone();
}

void GstStreamPlayer::Prepare() {
    if (std::exchange(preparing_, true))
        return;
    setUp_.start([this] {
        gst_init(nullptr, nullptr);
        QMetaObject::invokeMethod(this, &GstStreamPlayer::Ready, Qt::QueuedConnection);
        PreloadPlugins();
    });
}

void GstStreamPlayer::Ready() {
    ready_ = true;
    if (waiting_)
        Play(*std::exchange(waiting_, std::nullopt));
}

void GstStreamPlayer::Play(const QString& address) {
    if (address.isEmpty()) {
        Stop();
        return;
    }
    if (!ready_) {
        // Only the last address asked for plays once GStreamer is ready.
        waiting_ = address;
        Prepare();
        return;
    }
    resolver_.Start(address);
}

void GstStreamPlayer::Stop() {
    waiting_.reset();
    if (ready_)
        resolver_.Stop();
}

void GstStreamPlayer::Ended() {
    const QString address = resolver_.address();
    resolver_.Stop();
    emit stopped(address);
}
