#include "presentation/player/mpv_engine.h"

#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/utils/thread_handover.h"

#include <QUrl>

#include <mpv/client.h>

#include <dlfcn.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <utility>
#include <vector>

namespace zuvelo {
namespace {

enum Property : std::uint64_t { timePos = 1, duration, pause, volume, speed, audioId, subtitleId, trackList };

constexpr double kEndTolerance = 3.0;  // seconds: an end of file this close to the duration is the end
constexpr double kSeekLanded = 1.0;    // seconds: a position this close to a seek's target is the seek done

// Streaming protocols ffmpeg may open for the stream and anything it references (HLS segments).
constexpr auto kProtocols = "[http,https,tcp,tls,crypto,httpproxy,rtmp,rtmps,rtmpt,rtsp,rtp,srtp,udp]";

// mpv takes libavformat's messages only while the first of its instances lives; once that one
// is closed with another still playing (a player replaced by the next episode), libavutil's own
// printer writes them to the standard error, stream addresses with the account's password
// included. Its level silences that printer alone: mpv's route, which the engine redacts,
// ignores it. libavutil comes with libmpv, so its symbol is looked up rather than linked.
void silenceLibavPrinter()
{
    static const bool silenced = [] {
        constexpr int kQuiet = -8;  // AV_LOG_QUIET
        using SetLevel = void (*)(int);
        const auto set = reinterpret_cast<SetLevel>(dlsym(RTLD_DEFAULT, "av_log_set_level"));
        if (set)
            set(kQuiet);
        else
            qCWarning(lcPlayer) << "⚠️ libavutil's log level not found: its messages may reach stderr";
        return set != nullptr;
    }();
    Q_UNUSED(silenced);
}

// The audio and subtitle entries of mpv's "track-list" node.
QList<MediaTrack> readTracks(const mpv_node& list)
{
    QList<MediaTrack> tracks;
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return tracks;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP)
            continue;
        MediaTrack track;
        QString type;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const QByteArray key(entry.u.list->keys[k]);
            const mpv_node& value = entry.u.list->values[k];
            if (key == "id" && value.format == MPV_FORMAT_INT64)
                track.id = int(value.u.int64);
            else if (value.format != MPV_FORMAT_STRING)
                continue;
            else if (key == "type")
                type = QString::fromUtf8(value.u.string);
            else if (key == "title")
                track.title = QString::fromUtf8(value.u.string);
            else if (key == "lang")
                track.language = QString::fromUtf8(value.u.string);
        }
        if (type == QLatin1String("audio") || type == QLatin1String("sub")) {
            track.kind =
                type == QLatin1String("audio") ? MediaTrack::Kind::audio : MediaTrack::Kind::subtitle;
            tracks << track;
        }
    }
    return tracks;
}

}  // namespace

class MpvEngine::EventThread : public QThread {
public:
    EventThread(MpvEngine* engine, mpv_handle* handle) : m_engine(engine), m_handle(handle) {}

    void shutdown()
    {
        m_quit = true;
        mpv_wakeup(m_handle);
        wait();
        takeOver(this);  // the thread's end, which Qt's wait does not show the thread sanitizer
    }

protected:
    void run() override
    {
        while (!m_quit) {
            const mpv_event* event = mpv_wait_event(m_handle, -1);
            if (m_quit || event->event_id == MPV_EVENT_SHUTDOWN)
                break;
            handle(*event);
        }
        handOver(this);
    }

private:
    template <typename F> void post(F&& call) { postTo(m_engine, std::forward<F>(call)); }

    void handle(const mpv_event& event)
    {
        MpvEngine* engine = m_engine;
        switch (event.event_id) {
        case MPV_EVENT_START_FILE: {
            const auto entry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
            post([engine, entry] { engine->onStartFile(entry); });
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            post([engine] { engine->onFileLoaded(); });
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            post([engine] { engine->onPlaybackRestart(); });
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            const auto entry = end->playlist_entry_id;
            const int reason = end->reason;
            const int error = end->error;
            post([engine, entry, reason, error] { engine->onEndFile(entry, reason, error); });
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event.data);
            if (event.reply_userdata == Property::trackList) {
                QList<MediaTrack> tracks;
                if (property->format == MPV_FORMAT_NODE)
                    tracks = readTracks(*static_cast<const mpv_node*>(property->data));
                post([engine, tracks] { engine->onTracks(tracks); });
                break;
            }
            double value = std::nan("");  // unavailable (no file, or not known yet)
            if (property->format == MPV_FORMAT_DOUBLE)
                value = *static_cast<const double*>(property->data);
            else if (property->format == MPV_FORMAT_FLAG)
                value = *static_cast<const int*>(property->data);
            else if (property->format == MPV_FORMAT_INT64)
                value = double(*static_cast<const std::int64_t*>(property->data));
            else if (property->format != MPV_FORMAT_NONE)
                break;
            const int id = int(event.reply_userdata);
            post([engine, id, value] { engine->onProperty(id, value); });
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<const mpv_event_log_message*>(event.data);
            // mpv names the stream in its messages; the address can carry the account's password.
            const QString text = QString::fromUtf8(message->text).trimmed();
            if (text.isEmpty())
                break;
            qCDebug(lcPlayer).noquote() << "🎬 mpv" << message->prefix << redact(text);
            break;
        }
        default:
            break;
        }
    }

    MpvEngine* m_engine;
    mpv_handle* m_handle;
    std::atomic<bool> m_quit{false};
};

MpvEngine::MpvEngine(Options options, QObject* parent) : VideoEngine(parent), m_options(options)
{
    std::setlocale(LC_NUMERIC, "C");  // libmpv refuses to start under another numeric locale
    silenceLibavPrinter();
    mpv_handle* raw = mpv_create();
    if (!raw) {
        qCWarning(lcPlayer) << "❌ mpv could not be created";
        return;
    }
    const std::pair<const char*, const char*> settings[] = {
        // Nothing from the user's mpv set-up, nothing that runs code or fetches through helpers.
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"load-unsafe-playlists", "no"},  // a remote playlist never reaches local files
        {"idle", "yes"},
        {"keep-open", "no"},
        {"osd-level", "0"},
        {"vo", options.headless ? "null" : "libmpv"},
        // The desktop sound outputs only: where none answers, mpv's automatic pick goes on to
        // SDL's, which is not safe with two players at once (the explore feed's): it crashed
        // the app or hung a player's close, freezing the window. No sound falls back to null.
        {"ao", options.headless ? "null" : "pipewire,pulse,jack,alsa"},
        {"audio-fallback-to-null", "yes"},  // a machine without sound still shows the picture
        {"sub-font-size", "32"},
        {"sub-color", "#FFFFFFFF"},
        {"sub-back-color", "#AA000000"},
        {"sub-margin-x", "16"},
        {"sub-margin-y", "24"},
    };
    for (const auto& [name, value] : settings) {
        if (value && mpv_set_option_string(raw, name, value) < 0)
            qCDebug(lcPlayer) << "⚠️ mpv option not taken:" << name;
    }
    const QByteArray lavf = QByteArray("protocol_whitelist=") + kProtocols;
    mpv_set_option_string(raw, "demuxer-lavf-o", lavf.constData());
    mpv_set_option_string(raw, "stream-lavf-o", lavf.constData());
    mpv_set_option_string(raw, "network-timeout",
                          QByteArray::number(options.networkTimeoutSeconds).constData());
    if (mpv_initialize(raw) < 0) {
        qCWarning(lcPlayer) << "❌ mpv could not be initialised";
        mpv_terminate_destroy(raw);
        return;
    }
    // ZUVELO_MPV_LOG=v (or debug) shows more of mpv when a stream misbehaves.
    const QByteArray logLevel = qgetenv("ZUVELO_MPV_LOG");
    mpv_request_log_messages(raw, logLevel.isEmpty() ? "warn" : logLevel.constData());
    mpv_observe_property(raw, Property::timePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, Property::duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, Property::pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(raw, Property::volume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(raw, Property::speed, "speed", MPV_FORMAT_DOUBLE);
    // "no" (nothing selected) does not convert to a number and arrives as unavailable.
    mpv_observe_property(raw, Property::audioId, "aid", MPV_FORMAT_INT64);
    mpv_observe_property(raw, Property::subtitleId, "sid", MPV_FORMAT_INT64);
    mpv_observe_property(raw, Property::trackList, "track-list", MPV_FORMAT_NODE);
    m_handle.reset(raw, [](mpv_handle* handle) { mpv_terminate_destroy(handle); });

    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        fail(m_loaded ? tr("The stream stopped sending data") : tr("The stream did not open in time"));
    });
    m_events = std::make_unique<EventThread>(this, raw);
    m_events->start();
}

MpvEngine::~MpvEngine()
{
    if (m_handle)
        command({"stop"});  // the render context may hold the handle a moment longer
    if (m_events)
        m_events->shutdown();
    // The handle itself goes when the render context lets go of it too.
}

bool MpvEngine::isAllowedUrl(const QString& url)
{
    const QUrl parsed(url);
    static const QStringList schemes{"http", "https", "rtmp", "rtmps", "rtsp", "rtp", "udp"};
    return parsed.isValid() && !parsed.host().isEmpty() && schemes.contains(parsed.scheme().toLower());
}

void MpvEngine::command(std::initializer_list<const char*> args)
{
    std::vector<const char*> list(args);
    list.push_back(nullptr);
    mpv_command_async(m_handle.get(), 0, list.data());
}

void MpvEngine::open(const QString& url, bool autoplay, std::optional<int> startSeconds)
{
    if (!m_handle) {
        fail(tr("The video engine could not be started"));
        return;
    }
    if (!isAllowedUrl(url)) {
        fail(tr("This kind of stream address is not supported"));
        return;
    }
    m_active = true;
    m_loaded = false;
    m_entry = -1;
    m_position = 0;
    m_duration = 0;
    m_seekTarget.reset();
    mpv_set_property_string(m_handle.get(), "pause", autoplay ? "no" : "yes");
    // Per-file options: mpv starts there itself once the stream accepts seeking.
    m_pending = PendingLoad{url.toUtf8(), startSeconds && *startSeconds > 0
                                              ? "start=" + QByteArray::number(*startSeconds)
                                              : QByteArray("start=none")};
    armWatchdog();  // a surface that never comes up ends in the open time-out
    qCDebug(lcPlayer) << "▶️ Opening stream" << (startSeconds ? *startSeconds : 0) << "s";
    if (m_surfaceReady || !m_options.waitForSurface.value_or(!m_options.headless))
        load();
    else
        qCDebug(lcPlayer) << "⏳ Stream waits for the video surface";
}

void MpvEngine::load()
{
    const auto pending = std::exchange(m_pending, std::nullopt);
    if (pending && m_active)
        command({"loadfile", pending->url.constData(), "replace", pending->fileOptions.constData()});
}

void MpvEngine::setSurfaceReady(bool ready)
{
    m_surfaceReady = ready;
    if (ready && m_pending)
        load();
}

void MpvEngine::stop()
{
    m_active = false;
    m_pending.reset();
    m_watchdog.stop();
    if (m_handle)
        command({"stop"});
}

void MpvEngine::togglePause()
{
    if (m_handle)
        command({"cycle", "pause"});
}

void MpvEngine::seek(double seconds)
{
    if (!m_handle || !m_loaded)
        return;
    const double target = std::max(0.0, m_duration > 0 ? std::min(seconds, m_duration) : seconds);
    command({"seek", QByteArray::number(target, 'f', 3).constData(), "absolute"});
    // Until mpv has moved, the place is where it is going: a second step taken before then goes
    // on from there, rather than from where the picture still is.
    m_seekTarget = target;
    m_position = target;
    emit positionChanged(m_position, m_duration);
    armWatchdog();
}

void MpvEngine::onPlaybackRestart()
{
    m_seekTarget.reset();
}

void MpvEngine::setVolume(int volume)
{
    if (!m_handle)
        return;
    double value = std::clamp(volume, 0, 100);
    mpv_set_property_async(m_handle.get(), 0, "volume", MPV_FORMAT_DOUBLE, &value);
    setKnownVolume(int(value));
}

void MpvEngine::setKnownVolume(int volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged(volume);
}

void MpvEngine::setSpeed(double speed)
{
    if (!m_handle || speed <= 0)
        return;
    mpv_set_property_async(m_handle.get(), 0, "speed", MPV_FORMAT_DOUBLE, &speed);
    m_speed = speed;
    emit speedChanged();
}

void MpvEngine::selectTrack(MediaTrack::Kind kind, int id)
{
    if (!m_handle)
        return;
    const char* property = kind == MediaTrack::Kind::audio ? "aid" : "sid";
    const QByteArray value = id > 0 ? QByteArray::number(id) : QByteArray("no");
    const char* data = value.constData();  // mpv copies it before the call returns
    mpv_set_property_async(m_handle.get(), 0, property, MPV_FORMAT_STRING, &data);
    (kind == MediaTrack::Kind::audio ? m_audioTrack : m_subtitleTrack) = std::max(0, id);
    emit tracksChanged();
}

void MpvEngine::setAspect(const QString& ratio)
{
    if (!m_handle)
        return;
    const QByteArray value = ratio.isEmpty() ? QByteArray("-1") : ratio.toLatin1();  // -1: the media's own
    mpv_set_property_string(m_handle.get(), "video-aspect-override", value.constData());
    m_aspect = ratio;
}

void MpvEngine::setBrightness(int brightness)
{
    if (!m_handle)
        return;
    std::int64_t value = std::clamp(brightness, -100, 100);
    mpv_set_property_async(m_handle.get(), 0, "brightness", MPV_FORMAT_INT64, &value);
    m_brightness = int(value);
}

void MpvEngine::onTracks(QList<MediaTrack> tracks)
{
    if (tracks == m_tracks)
        return;
    m_tracks = std::move(tracks);
    emit tracksChanged();
}

void MpvEngine::armWatchdog()
{
    if (!m_active || (m_loaded && m_paused)) {
        m_watchdog.stop();
        return;
    }
    m_watchdog.start(m_loaded ? m_options.stallTimeout : m_options.openTimeout);
}

void MpvEngine::fail(const QString& cause)
{
    m_active = false;
    m_pending.reset();
    m_watchdog.stop();
    if (m_handle)
        command({"stop"});
    qCWarning(lcPlayer) << "❌ Playback failed:" << cause;
    emit failed(cause);
}

void MpvEngine::onStartFile(std::int64_t entry)
{
    if (m_active && m_entry < 0)
        m_entry = entry;
}

void MpvEngine::onFileLoaded()
{
    if (!m_active || m_entry < 0 || m_loaded)
        return;
    m_loaded = true;
    armWatchdog();
    qCDebug(lcPlayer) << "✅ Stream opened";
    emit opened();
}

void MpvEngine::onEndFile(std::int64_t entry, int reason, int error)
{
    if (!m_active || entry != m_entry)
        return;  // a file replaced or stopped on purpose
    if (reason == MPV_END_FILE_REASON_REDIRECT) {
        m_entry = -1;  // the address was a playlist: its first entry plays next
        return;
    }
    // mpv ends a file that played without sound with the sound's error; the picture played.
    const bool silentEnd = reason == MPV_END_FILE_REASON_ERROR && error == MPV_ERROR_AO_INIT_FAILED;
    if (reason == MPV_END_FILE_REASON_EOF || silentEnd) {
        // A stream without a length (live) or one cut off before its length did not "finish".
        if (m_loaded && m_duration > 0 && m_position >= m_duration - kEndTolerance) {
            m_active = false;
            m_watchdog.stop();
            qCDebug(lcPlayer) << "✅ Media played to its end";
            emit completed();
        } else {
            fail(tr("The stream ended unexpectedly"));
        }
    } else if (reason == MPV_END_FILE_REASON_ERROR) {
        switch (error) {
        case MPV_ERROR_LOADING_FAILED:
            fail(tr("The stream could not be opened"));
            break;
        case MPV_ERROR_UNKNOWN_FORMAT:
            fail(tr("The stream's format is not supported"));
            break;
        case MPV_ERROR_NOTHING_TO_PLAY:
            fail(tr("The stream has no picture or sound"));
            break;
        default:
            fail(QString::fromUtf8(mpv_error_string(error)));
        }
    }
}

void MpvEngine::onProperty(int id, double value)
{
    switch (id) {
    case Property::timePos:
        if (!m_loaded || !m_active || std::isnan(value))
            return;
        // A report from before a seek landed would undo it; one at the target shows it landed.
        if (m_seekTarget && std::abs(value - *m_seekTarget) > kSeekLanded)
            return;
        m_seekTarget.reset();
        if (value != m_position)
            armWatchdog();
        m_position = value;
        emit positionChanged(m_position, m_duration);
        break;
    case Property::duration:
        if (!m_active || std::isnan(value))
            return;
        m_duration = std::isfinite(value) ? std::max(0.0, value) : 0.0;
        emit positionChanged(m_position, m_duration);
        break;
    case Property::pause:
        if (std::isnan(value))
            return;
        if (m_paused != (value != 0)) {
            m_paused = value != 0;
            qCDebug(lcPlayer) << (m_paused ? "⏸️ Playback paused" : "⏯️ Playback goes on");
            armWatchdog();
            emit pausedChanged(m_paused);
        }
        break;
    case Property::volume:
        if (std::isnan(value))
            return;
        setKnownVolume(int(std::lround(value)));
        break;
    case Property::speed:
        if (!std::isnan(value) && value != m_speed) {
            m_speed = value;
            emit speedChanged();
        }
        break;
    case Property::audioId:
    case Property::subtitleId: {
        int& selected = id == Property::audioId ? m_audioTrack : m_subtitleTrack;
        const int now = std::isnan(value) ? 0 : int(value);
        if (now != selected) {
            selected = now;
            emit tracksChanged();
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace zuvelo
