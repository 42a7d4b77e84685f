/*
 * Runs one player screen: it settles what to play and from where, saves progress while it plays
 * and opens another episode or item in its place. The request is filled first, then start() sets
 * everything up once, and from then on position reports feed the saves. Each save passes through
 * changedSave(), which drops those with nothing new, and works on copies so it can finish after
 * the screen is gone. A film opened without a start waits until its history entry is read and, if
 * the viewer is asked, until answerResume() is called.
 */
#include "presentation/player/unified_player_screen_state.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/services/pending_work.h"
#include "data/datasources/local/local_storage.h"
#include "presentation/player/activity_tracker_interface.h"
#include "presentation/player/channel_provider_interface.h"
#include "presentation/player/resume_playback.h"
#include "presentation/player/wake_lock.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"
#include "services/navigation_state_service.h"
#include "services/player_state_service.h"

#include <QGuiApplication>
#include <QPointer>

namespace zuvelo {
namespace {

// Series and Episode have no default value, which QVariant::value needs.
template <typename T> std::optional<T> stored(const QVariant& value)
{
    // Only an exact type match is read, because the cast below does no conversion. Anything else,
    // an invalid value included, gives nothing and so clears the field it is set on.
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return *static_cast<const T*>(value.constData());
}

template <typename T> QVariant orNull(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// 5 gives "05" and 12 stays "12"; a longer number is not cut.
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Everything one save writes, copied out of the screen so a save may outlive it.
struct UnifiedPlayerScreenState::WatchSave {
    QString id;
    int position = 0;
    int duration = 0;
    std::optional<QString> group;
    std::optional<QString> logo;
    QString name;
    std::optional<Channel> channel;
};

// Begins with an empty request, which the property setters fill before start() is called.
UnifiedPlayerScreenState::UnifiedPlayerScreenState(QObject* parent)
    : UnifiedPlayerScreenState(PlayerContext::rootServices(), {}, parent)
{}

// The guest flag is read from m_request because the parameter has been moved from by then, so
// m_request has to be declared before it in the class.
UnifiedPlayerScreenState::UnifiedPlayerScreenState(PlayerServices services, PlayerRequest request,
                                                   QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_request(std::move(request)),
      m_guestMode(m_request.guestMode)
{
    // Both timers are only prepared here. The progress timer starts once there is something to
    // play, the countdown when an episode ends with another after it.
    m_progressTimer.setInterval(m_services.progressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (const auto next = changedSave())
            save(m_services, *next, true);
    });
    m_countdownTimer.setInterval(m_services.countdownTick);
    connect(&m_countdownTimer, &QTimer::timeout, this, [this] {
        // The view is told of each second, the last included. The timer stops before the episode
        // is opened, so no further tick can ask for it again while the page is being replaced.
        --m_countdownSeconds;
        emit changed();
        if (m_countdownSeconds < 1) {
            m_countdownTimer.stop();
            playNextEpisode();
        }
    });
}

UnifiedPlayerScreenState::~UnifiedPlayerScreenState()
{
    m_progressTimer.stop();
    m_countdownTimer.stop();
    if (m_started) {
        // A live stream writes nothing here; its entry is left to the saves made on leaving, on
        // quitting or when the application goes to the background.
        if (m_request.playbackType != PlaybackType::live && m_currentPosition > 0) {
            if (const auto last = changedSave())
                save(m_services, *last, false);
        }
        if (m_services.activityTracker) {
            // The record is shared with startActivityTracking(), which may still be waiting for
            // its id. With an id the viewing is stopped here; without one the flag tells that
            // coroutine to stop it when the answer arrives, so it is stopped once in either order.
            m_viewing->ended = true;
            if (m_viewing->id)
                m_services.activityTracker->stopWatching(*m_viewing->id);
        }
    }
    // Released only if this screen acquired it, which does not happen when there was no address to
    // play.
    if (m_holdsWakeLock)
        m_services.wakeLock->release();
}

void UnifiedPlayerScreenState::setChannel(const QVariant& value)
{
    m_request.channel = stored<Channel>(value);
}
void UnifiedPlayerScreenState::setEpisode(const QVariant& value)
{
    m_request.episode = stored<Episode>(value);
}
void UnifiedPlayerScreenState::setSeries(const QVariant& value)
{
    m_request.series = stored<Series>(value);
}
QVariant UnifiedPlayerScreenState::channelValue() const
{
    return orNull(m_request.channel);
}
QVariant UnifiedPlayerScreenState::episodeValue() const
{
    return orNull(m_request.episode);
}
QVariant UnifiedPlayerScreenState::seriesValue() const
{
    return orNull(m_request.series);
}
QVariant UnifiedPlayerScreenState::startPositionValue() const
{
    return orNull(m_request.startPosition);
}

// A start of 0 is kept and differs from no start: 0 means the beginning was chosen, while nothing
// lets restoreWatchPosition() look for a saved place. A value that is not a number counts as
// nothing.
void UnifiedPlayerScreenState::setStartPosition(const QVariant& value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok);
    m_request.startPosition =
        value.isValid() && !value.isNull() && ok ? std::optional(seconds) : std::nullopt;
}

// The diagonal is compared by its square, so it must exceed 1000. 1920 x 1080 passes with a ratio
// of 1.78 and a shortest side of 1080; 1024 x 768 fails with a ratio of 1.33. The height is tested
// before the division that needs it above zero.
bool UnifiedPlayerScreenState::isTVSized(double width, double height)
{
    const double shortest = std::min(width, height);
    return width * width + height * height > 1'000'000 && width > height && height > 0 &&
           width / height > 1.5 && shortest > 500;
}

void UnifiedPlayerScreenState::start(double viewWidth, double viewHeight)
{
    // A second call must not connect the handlers or report the viewing twice.
    if (m_started)
        return;
    m_started = true;
    // The guest flag can be set as a property after construction, so the request takes its final
    // value here.
    m_request.guestMode = m_guestMode;
    // Only a GUI application reports its state; a plain core application still gets the quit
    // handler below.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &UnifiedPlayerScreenState::onApplicationState);
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            qCDebug(lcPlayer) << "🔄 App lifecycle: quitting - saving watch position";
            saveFinalWatchPosition();
        });
    }

    // Where a film opened without a start begins is settled before its engine opens.
    m_awaitingStart = m_request.playbackType == PlaybackType::movie && !m_request.startPosition &&
                      contentId() && m_services.channelProvider;
    m_isTV = isTVSized(viewWidth, viewHeight);
    qCDebug(lcPlayer) << "📺 Player view" << viewWidth << "x" << viewHeight << "TV-sized:" << m_isTV;
    // m_awaitingStart has to be set before these calls, because restoreWatchPosition() is what
    // clears it when there is nothing to ask.
    loadPlayerSettings();
    startActivityTracking();
    restoreWatchPosition();
    if (m_isTV)
        m_isFullscreen = true;
    emit changed();
    emit started();
}

void UnifiedPlayerScreenState::loadPlayerSettings()
{
    try {
        std::optional<bool> autoplay;
        if (m_services.channelProvider)
            autoplay =
                m_services.channelProvider->localStorage().getSetting<bool>(QStringLiteral("autoplay"));
        // Autoplay is on unless a stored setting turns it off.
        m_autoplay = autoplay.value_or(true);
        // The episode's address counts only when there is no channel. A channel with an empty
        // address therefore ends in the error message, even if an episode is set too.
        if (m_request.channel && !m_request.channel->url().isEmpty())
            m_videoUrl = m_request.channel->url();
        else if (!m_request.channel && m_request.episode && !m_request.episode->url().isEmpty())
            m_videoUrl = m_request.episode->url();
        if (!m_videoUrl) {
            m_errorMessage = tr("No video URL available");
        } else {
            m_isInitialized = true;
            // Taken only once there is an address to play, and noted so that the destructor gives
            // back exactly what was taken.
            if (m_services.wakeLock) {
                m_services.wakeLock->acquire();
                m_holdsWakeLock = true;
            }
            startWatchProgressTracking();
        }
    } catch (const std::exception& error) {
        m_errorMessage = tr("Failed to initialize: ") + errorText(error);
        qCWarning(lcPlayer) << "❌ Player settings failed:" << errorText(error);
    }
    emit changed();
}

void UnifiedPlayerScreenState::startWatchProgressTracking()
{
    // A live save carries no position, so periodic ticks would have no progress to write.
    if (m_request.playbackType == PlaybackType::live)
        return;
    m_progressTimer.start();
}

QCoro::Task<void> UnifiedPlayerScreenState::startActivityTracking()
{
    if (!m_services.activityTracker)
        co_return;
    std::optional<QString> category;
    QString id;
    QString title;
    QString kind = QStringLiteral("live");
    // This is a reference into the screen, so it must not be used after the wait below.
    const auto& r = m_request;
    if (r.playbackType != PlaybackType::episode && r.channel) {
        category = r.channel->group();
        id = r.channel->id();
        title = r.channel->name();
        kind = r.playbackType == PlaybackType::live ? QStringLiteral("live") : QStringLiteral("vod");
    } else if (r.playbackType == PlaybackType::episode && r.episode) {
        // The same id the saves use, which is the channel's when the request holds a channel as
        // well.
        id = contentId().value_or(QString());
        title =
            r.series ? r.series->title() + QStringLiteral(" - ") + r.episode->title() : r.episode->title();
        kind = QStringLiteral("series");
    } else if (r.playbackType == PlaybackType::episode && r.channel) {
        // A playlist's episode opened as a single item: reported as the series item it is.
        category = r.channel->group();
        id = r.channel->id();
        title = r.channel->name();
        kind = QStringLiteral("series");
    }
    // The screen may be gone when the start answers: only these copies are used after it.
    ActivityTrackerInterface* tracker = m_services.activityTracker;
    const std::shared_ptr<Viewing> viewing = m_viewing;
    const std::optional<QString> started = co_await tracker->startWatching(category, id, title, kind);
    if (!started) {
        qCDebug(lcPlayer) << "❌ Failed to start activity tracking:" << title;
        co_return;
    }
    qCDebug(lcPlayer) << "✅ Activity tracking started for:" << title;
    // The id is stored before the flag is checked. If the screen ended during the wait, its
    // destructor found no id, and stopping the viewing falls to this line.
    viewing->id = started;
    if (viewing->ended)
        tracker->stopWatching(*started);
}

QCoro::Task<void> UnifiedPlayerScreenState::restoreWatchPosition()
{
    if (m_request.playbackType == PlaybackType::live)
        co_return;
    const std::optional<int> start = m_request.startPosition;
    // Set before anything is awaited, so a chosen start counts from the first moment.
    if (start && *start > 0)
        m_currentPosition = *start;
    const auto id = contentId();
    const std::optional<FormerWatchKey> former = formerContentKey();
    // A start the user chose (a position, or 0 to start over) decides where playback begins and
    // what is saved; the entry is still read to carry one kept under a former key over.
    if (!id || !m_services.channelProvider || (start && !former))
        co_return;
    // The screen may be destroyed while the entry is being read, so this pointer is checked before
    // any member is touched again.
    QPointer<UnifiedPlayerScreenState> self(this);
    try {
        const auto entry = co_await m_services.channelProvider->watchEntry(*id, former);
        // An entry without a position counts as none. With a start already chosen, the entry's
        // figures are left unused.
        if (!self || start || !entry || entry->watchDuration() <= 0) {
            if (self)
                settleStart();
            co_return;
        }
        m_currentPosition = entry->watchDuration();
        m_totalDuration = entry->totalDuration();
        // Holds saves back until playback reaches the stored place; otherwise the first seconds of
        // a player starting at 0 would overwrite it.
        m_savedPoint = entry->watchDuration();
        // 600 of 6000 seconds is a ratio of 0.1 and is asked about. 120 of 6000 is 0.02, so the
        // film goes on to settleStart() without a question.
        if (m_awaitingStart && ResumePlayback::needsDialog(entry->watchDuration(), entry->totalDuration())) {
            m_offeredPosition = entry->watchDuration();
            emit changed();
            emit resumeAsked(entry->watchDuration(), entry->totalDuration());
            co_return;  // the answer starts the engine
        }
        emit changed();
    } catch (const std::exception& error) {
        qCWarning(lcPlayer) << "⚠️ Failed to restore watch position:" << errorText(error);
    }
    // Reached after a failed read too, so an error in the history does not leave the film waiting.
    if (self)
        settleStart();
}

// Nothing to ask: the film starts from the beginning.
void UnifiedPlayerScreenState::settleStart()
{
    // Content that was not waiting, such as an episode, passes through without a signal.
    if (!m_awaitingStart)
        return;
    m_awaitingStart = false;
    emit changed();
}

void UnifiedPlayerScreenState::answerResume(bool resume)
{
    // Valid only while a question is open. The offered position is cleared with the first answer,
    // so a second one does nothing.
    if (!m_awaitingStart || !m_offeredPosition)
        return;
    const int start = resume ? *m_offeredPosition : 0;
    m_offeredPosition.reset();
    qCDebug(lcPlayer) << "❓ Resume answered:" << (resume ? "resume at" : "start over at") << start << "s";
    // The viewer's choice is the start, as one passed in would be: the saved place no longer holds.
    m_request.startPosition = start;
    // After "start over" this is 0, which pendingSave() refuses, so the old entry stands until at
    // least one second has played.
    m_currentPosition = start;
    m_savedPoint.reset();
    m_awaitingStart = false;
    emit changed();
}

void UnifiedPlayerScreenState::onPositionReport(double position, double duration)
{
    // Fractions are cut off: 59.9 counts as 59. With a saved point of 600, a report of 5 keeps it
    // and saves stay held back; a report of 600 or more drops it and saving resumes.
    m_currentPosition = int(position);
    m_totalDuration = int(duration);
    if (m_savedPoint && m_currentPosition >= *m_savedPoint)
        m_savedPoint.reset();
}

// The key under which progress is both written and looked up, so a change here would no longer
// find entries saved before. A channel comes first, then an episode through its series, then the
// episode's own id.
std::optional<QString> UnifiedPlayerScreenState::contentId() const
{
    if (m_request.channel)
        return m_request.channel->id();
    // An episode of a known series is the same episode on every road.
    if (m_request.episode && m_request.series)
        return m_request.series->watchId(*m_request.episode);
    if (m_request.episode)
        return m_request.episode->id();
    return std::nullopt;
}

// Applies only where contentId() takes the id from the series; in the other cases there is no
// former key to carry over.
std::optional<FormerWatchKey> UnifiedPlayerScreenState::formerContentKey() const
{
    if (m_request.channel || !m_request.episode || !m_request.series)
        return std::nullopt;
    return m_request.series->formerWatchKey(*m_request.episode);
}

std::optional<QString> UnifiedPlayerScreenState::watchHistoryGroup() const
{
    return m_request.channel ? m_request.channel->group() : std::nullopt;
}

// The first record present decides and later ones are not tried: series poster, then channel logo,
// then episode thumbnail.
std::optional<QString> UnifiedPlayerScreenState::contentImageUrl() const
{
    if (m_request.series)
        return m_request.series->posterUrl();
    if (m_request.channel)
        return m_request.channel->logo();
    if (m_request.episode)
        return m_request.episode->thumbnail();
    return std::nullopt;
}

// The name written to the history. Unlike contentId(), it prefers the episode within its series to
// the channel.
QString UnifiedPlayerScreenState::contentTitle() const
{
    if (m_request.episode && m_request.series)
        return m_request.series->watchName(*m_request.episode);
    if (m_request.channel)
        return m_request.channel->name();
    return QStringLiteral("Video");
}

// Season 1, episode 5 of a series titled "Harbour" reads "Harbour S01E05".
QString UnifiedPlayerScreenState::displayTitle() const
{
    if (m_request.episode && m_request.series)
        return m_request.series->title() + QStringLiteral(" S") +
               twoDigits(m_request.episode->seasonNumber()) + QStringLiteral("E") +
               twoDigits(m_request.episode->episodeNumber());
    if (m_request.channel)
        return m_request.channel->name();
    if (m_request.episode)
        return m_request.episode->title();
    return QStringLiteral("Now Playing");
}

// Only the request's start is read, not the restored position: a saved place reaches the engine by
// way of answerResume(), which writes it into the request. 0 means from the beginning, and live
// always gives 0.
int UnifiedPlayerScreenState::engineStartPosition() const
{
    const auto& start = m_request.startPosition;
    return m_request.playbackType != PlaybackType::live && start && *start > 0 ? *start : 0;
}

std::optional<UnifiedPlayerScreenState::WatchSave> UnifiedPlayerScreenState::pendingSave() const
{
    const auto id = contentId();
    // A live stream has no place to come back to, whatever length it reports: its entry only
    // tells that it was watched (no position, no length).
    const bool live = m_request.playbackType == PlaybackType::live;
    // A film at 30 seconds with no known length is refused, because its progress could not be
    // judged later. A live stream at 30 seconds passes and is stored with position 0 and length 0.
    if (!id || m_currentPosition < 1 || (!live && m_totalDuration < 1)) {
        qCDebug(lcPlayer).noquote() << "⚠️ Cannot save watch position: channelId="
                                    << id.value_or(QStringLiteral("null"))
                                    << ", position=" << m_currentPosition << ", duration=" << m_totalDuration;
        return std::nullopt;
    }
    if (m_savedPoint) {
        qCDebug(lcPlayer) << "⏸️ Keeping the saved resume point" << *m_savedPoint
                          << "s until playback passes it";
        return std::nullopt;
    }
    return WatchSave{*id,
                     live ? 0 : m_currentPosition,
                     live ? 0 : m_totalDuration,
                     watchHistoryGroup(),
                     contentImageUrl(),
                     contentTitle(),
                     m_request.channel};
}

// The parameters are taken by value because they then live in the coroutine itself; references
// could dangle once the caller goes on at the first wait. Nothing in here may use the screen's
// members, as the destructor starts a save too.
QCoro::Task<void> UnifiedPlayerScreenState::save(PlayerServices services, WatchSave save, bool periodic)
{
    // Held until the history entry has reached the server or failed to: a quit waits a little for it.
    const PendingWork::Hold hold = services.pendingWork ? services.pendingWork->hold() : PendingWork::Hold();
    try {
        // The resume point first, before anything is awaited: it needs no network, and a quit
        // does not wait long for the server.
        if (save.channel && services.playerState)
            services.playerState->savePlayerState(services.currentUser ? services.currentUser->currentUserId()
                                                                       : QString(),
                                                  *save.channel, save.position);
        if (services.channelProvider)
            co_await services.channelProvider->updateWatchPosition(save.id, save.position, save.duration,
                                                                   save.group, save.logo, save.name);
        if (periodic)
            qCDebug(lcPlayer) << "💾 Watch position updated:" << save.position << "/" << save.duration;
    } catch (const std::exception& error) {
        // Handled here because the timer and the destructor drop the returned task, so nobody else
        // would see the error. Playback goes on.
        qCWarning(lcPlayer) << (periodic ? "⚠️ Failed to update watch position:"
                                         : "⚠️ Failed to save final watch position:")
                            << errorText(error);
    }
}

// Not only for the end: it runs whenever the application leaves the foreground, and changedSave()
// filters the repeats. No member is used after the wait, so the screen may go away meanwhile.
QCoro::Task<void> UnifiedPlayerScreenState::saveFinalWatchPosition()
{
    if (const auto last = changedSave())
        co_await save(m_services, *last, false);
}

// Paused at 120 after a save at 120, this gives nothing; at 130 it gives a new save. For live the
// position is 0 each time, so one save is enough for the whole viewing.
std::optional<UnifiedPlayerScreenState::WatchSave> UnifiedPlayerScreenState::changedSave()
{
    std::optional<WatchSave> next = pendingSave();
    // A paused or stopped player would stamp the same position as new on every tick, and the
    // newest save wins across the account's devices: it would wind back another device's
    // later progress.
    if (!next || next->position == m_lastSavedPosition)
        return std::nullopt;
    // Noted when the save is handed out, not when it has been written, so a caller must go on to
    // write what it receives.
    m_lastSavedPosition = next->position;
    return next;
}

void UnifiedPlayerScreenState::onApplicationState(Qt::ApplicationState state)
{
    // Inactive also covers a window that merely lost the focus, so this can run many times during
    // one viewing.
    if (state != Qt::ApplicationSuspended && state != Qt::ApplicationInactive)
        return;
    qCDebug(lcPlayer) << "🔄 App lifecycle:" << state << "- saving watch position";
    saveFinalWatchPosition();
}

void UnifiedPlayerScreenState::goBack()
{
    // The screen lives on while its page leaves: from here nothing may open in its place.
    m_leaving = true;
    // Without this, a countdown still running could reach zero while the page is leaving.
    m_countdownTimer.stop();
    // The next episode asked for just before (its route still being checked) must not replace
    // the page this one goes back to.
    if (m_navigationAsked && m_services.navigator)
        m_services.navigator->cancelPending();
    saveFinalWatchPosition();
    // Comes last, since whoever handles it may take this screen away.
    emit popRequested();
}

// For a player with no page beneath it to go back to. Without a navigator nothing happens.
void UnifiedPlayerScreenState::goHome()
{
    if (!m_services.navigator)
        return;
    const auto last = m_services.navigationState ? m_services.navigationState->getLastNavigationState()
                                                 : std::nullopt;
    // No state service and no stored state are treated alike: no tab is passed on.
    const auto tab = last ? std::optional(SavedTab{last->tabIndex, last->route}) : std::nullopt;
    qCDebug(lcPlayer) << "🏠 Nothing beneath the player: going home to tab" << (tab ? tab->index : 0);
    m_services.navigator->go(QString::fromLatin1(Routes::home), homeOnTab(tab));
}

void UnifiedPlayerScreenState::handleVideoCompleted()
{
    const auto& r = m_request;
    if (r.playbackType != PlaybackType::episode || !r.series || !r.episode)
        return;
    // Only decides whether to count down; playNextEpisode() looks the episode up again when the
    // time is over.
    if (!r.series->getNextEpisode(*r.episode)) {
        qCDebug(lcPlayer) << "📺 No next episode available";
        return;
    }
    // The full count is set and announced before the timer starts, so the view shows it before the
    // first second is taken off.
    m_showNextEpisodeCountdown = true;
    m_countdownSeconds = kCountdownSeconds;
    emit changed();
    m_countdownTimer.start();
}

// The series must be set, as it is read without a check; both callers make sure of it. The episode
// is empty at either end of the series, and then nothing opens.
void UnifiedPlayerScreenState::openEpisode(const std::optional<Episode>& episode, const char* logLine)
{
    if (!episode || m_leaving)
        return;
    qCDebug(lcPlayer).noquote() << logLine << episode->title();
    const QVariant series = QVariant::fromValue(*m_request.series);
    const QVariant next = QVariant::fromValue(*episode);
    // The same request in two forms: this one goes with the route, the other names the screen's
    // own properties for a page stack that creates the page directly.
    const QVariantMap extra{{QStringLiteral("episode"), next},
                            {QStringLiteral("series"), series},
                            {QStringLiteral("type"), QVariant::fromValue(PlaybackType::episode)}};
    // The channel is null because it would take precedence over the episode for both address and
    // id. No start is given either, so the new screen looks for a saved place itself.
    const QVariantMap properties{
        {QStringLiteral("channel"), QVariant()}, {QStringLiteral("episode"), next},
        {QStringLiteral("series"), series},      {QStringLiteral("playbackType"), int(PlaybackType::episode)},
        {QStringLiteral("guestMode"), false},    {QStringLiteral("startPosition"), QVariant()}};
    replaceWith(extra, properties);
}

void UnifiedPlayerScreenState::openChannel(const Channel& channel, PlaybackType type)
{
    if (m_leaving)
        return;
    qCDebug(lcPlayer).noquote() << "▶️ Opening related item:" << channel.name() << playbackTypeName(type);
    const QVariant item = QVariant::fromValue(channel);
    const QVariantMap extra{{QStringLiteral("channel"), item},
                            {QStringLiteral("type"), QVariant::fromValue(type)}};
    // Episode and series are cleared so that titles and picture come from the channel alone. Guest
    // mode carries over to the new screen.
    const QVariantMap properties{
        {QStringLiteral("channel"), item},          {QStringLiteral("episode"), QVariant()},
        {QStringLiteral("series"), QVariant()},     {QStringLiteral("playbackType"), int(type)},
        {QStringLiteral("guestMode"), m_guestMode}, {QStringLiteral("startPosition"), QVariant()}};
    replaceWith(extra, properties);
}

void UnifiedPlayerScreenState::replaceWith(const QVariantMap& extra, const QVariantMap& properties)
{
    if (m_services.navigator) {
        // Lets goBack() know there may be a pending replacement to cancel. The signal path below
        // sets no such mark.
        m_navigationAsked = true;
        m_services.navigator->replace(Routes::player, extra);
    } else
        emit replaceRequested(QString::fromLatin1(Routes::player), extra, properties);
}

// Runs when the countdown ends. After the last episode the lookup gives nothing and openEpisode()
// returns at once.
void UnifiedPlayerScreenState::playNextEpisode()
{
    if (m_request.series && m_request.episode)
        openEpisode(m_request.series->getNextEpisode(*m_request.episode), "▶️ Playing next episode:");
}

void UnifiedPlayerScreenState::playPreviousEpisode()
{
    if (m_request.series && m_request.episode)
        openEpisode(m_request.series->getPreviousEpisode(*m_request.episode),
                    "⏮️ Playing previous episode:");
}

void UnifiedPlayerScreenState::cancelNextEpisodeCountdown()
{
    // Stopping the timer is what keeps the next episode from opening; the flag only takes the
    // countdown off the view.
    m_countdownTimer.stop();
    m_showNextEpisodeCountdown = false;
    emit changed();
}

void UnifiedPlayerScreenState::toggleOrientation()
{
    // Only flips the flag that start() sets for TV-sized views; the view acts on the signal.
    m_isFullscreen = !m_isFullscreen;
    emit changed();
}

}  // namespace zuvelo
