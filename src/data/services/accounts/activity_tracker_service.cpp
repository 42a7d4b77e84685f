/*
 * Reports usage sessions, heartbeats and watched items to the activity endpoints of the REST API.
 * A start ends any open session, gathers the device data, posts it and keeps the returned session
 * id in memory and in the preferences; the heartbeat timer and the viewing calls then send that id
 * until the session is ended. Starts and ends run one at a time under a lifecycle lock, because
 * each suspends several times while working on the same members. An id still in the preferences
 * from an earlier run is closed by the orphan clean-up. Failed requests are logged and answered
 * with false or nothing.
 */
#include "data/services/accounts/activity_tracker_service.h"

#include "core/config/build_settings.h"
#include "core/config/service_addresses.h"
#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSysInfo>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace zuvelo {
namespace {

// Preference keys. The stored values have to survive restarts, so renaming a key would make an
// installed copy look like a new device or guest, or leave its last session unclosed.
const QString kLastSessionId = QStringLiteral("last_session_id");
const QString kDeviceFingerprint = QStringLiteral("device_fingerprint");
const QString kFirstInstallDate = QStringLiteral("first_install_date");
const QString kAnonymousUserId = QStringLiteral("anonymous_user_id");
// The retry delays in the settings are indexed by attempt, so raising this number needs more
// entries there as well.
constexpr int kEndAttempts = 3;

// Whole milliseconds since the clock's epoch. The result is used both inside generated identifiers
// and, through fromMSecsSinceEpoch, as the install date, so the clock has to count from the Unix
// epoch.
qint64 millisNow(const Clock& clock)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

QJsonValue textOrNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The system is chosen at compile time; only a platform outside the three named ones asks for the
// kernel type at run time.
QString operatingSystemId()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

}  // namespace

// Held while a session start or end runs; the next waiter is woken from the event loop, never
// from inside the coroutine that is finishing.
class ActivityTrackerService::LifecycleLock {
public:
    // The flag is tested in a loop because one signal wakes all waiters: the first to resume sets
    // it, the others find it set and wait again. Nothing suspends between the last test and the
    // assignment, so on a single event loop two callers cannot both get through. The lock is not
    // re-entrant: a coroutine that holds it and acquires it again waits forever.
    static QCoro::Task<std::unique_ptr<LifecycleLock>> acquire(ActivityTrackerService* owner)
    {
        while (owner->m_lifecycleBusy)
            co_await qCoro(owner, &ActivityTrackerService::lifecycleReleased);
        owner->m_lifecycleBusy = true;
        std::unique_ptr<LifecycleLock> lock(new LifecycleLock(owner));
        co_return lock;
    }
    ~LifecycleLock()
    {
        // The flag falls at once but the signal comes later through the event queue. A new caller
        // may take the lock in between, which is harmless because woken waiters test the flag
        // again.
        m_owner->m_lifecycleBusy = false;
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner] { Q_EMIT owner->lifecycleReleased(); }, Qt::QueuedConnection);
    }
    // A copy would clear the flag a second time, possibly while another coroutine holds the lock.
    LifecycleLock(const LifecycleLock&) = delete;
    LifecycleLock& operator=(const LifecycleLock&) = delete;

private:
    explicit LifecycleLock(ActivityTrackerService* owner) : m_owner(owner) {}
    QPointer<ActivityTrackerService> m_owner;
};

// Nothing is sent and no timer runs until a session starts. The network, API and clock objects are
// used by reference and have to outlive this service. Members are initialised in the order of
// their declaration, so m_settings, which moves `settings` away, has to be declared after
// m_ipEcho, which still reads ipEchoUrl from it.
ActivityTrackerService::ActivityTrackerService(RestApiClient& api, QNetworkAccessManager& network,
                                               Preferences preferences, const Clock& clock,
                                               ActivityTrackerSettings settings, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_ipEcho(network, {},
               settings.ipEchoUrl.isEmpty() ? ServiceAddresses::current().ipEchoUrl : settings.ipEchoUrl),
      m_preferences(std::move(preferences)),
      m_clock(clock),
      m_settings(std::move(settings))
{
    m_heartbeat.setInterval(m_settings.heartbeatInterval);
    connect(&m_heartbeat, &QTimer::timeout, this, &ActivityTrackerService::beat);
}

ActivityTrackerService::~ActivityTrackerService() = default;

QJsonObject ActivityTrackerService::deviceDescription()
{
    // The device list names a device by its model: the computer's own name, so that two
    // computers can be told apart, and a desktop is listed as one (not as a TV).
    const QString os = operatingSystemId();
    // Without a host name the system id stands in, so on Linux both device_name and model then
    // read "linux".
    const QString host = QSysInfo::machineHostName();
    const QString name = host.isEmpty() ? os : host;
    // A build without a version text reports "1.0.0", so the field is not sent empty.
    const QString version = QString::fromUtf8(settings::kAppVersion);
    return QJsonObject{{"device_type", "desktop"},
                       {"device_name", name},
                       {"os", QSysInfo::prettyProductName()},
                       {"app_version", version.isEmpty() ? QStringLiteral("1.0.0") : version},
                       {"model", name}};
}

QCoro::Task<bool> ActivityTrackerService::startSession(QString userId, std::optional<QString> email,
                                                       std::optional<QString> name)
{
    return start(std::move(userId), std::move(email), std::move(name), false);
}

// The empty user id is a placeholder: start() replaces it with the stored anonymous id when the
// guest flag is set.
QCoro::Task<bool> ActivityTrackerService::startGuestSession()
{
    return start(QString(), std::nullopt, std::nullopt, true);
}

QCoro::Task<bool> ActivityTrackerService::start(QString userId, std::optional<QString> email,
                                                std::optional<QString> name, bool guest)
{
    // Held until this coroutine ends, on the early returns too, since the lock is released by its
    // destructor. The parameters are taken by value because they are used after this and later
    // suspensions.
    const auto lock = co_await LifecycleLock::acquire(this);
    if (m_sessionId) {
        qCInfo(lcAuth).noquote() << (guest ? "⚠️ Ending existing guest session before starting new one"
                                           : "⚠️ Ending existing session before starting new one");
        // Calls the inner method and not endSession(), which would wait for the lock that is
        // already held here.
        co_await endOpenSession();
    }
    // Looked up only after the old session has been ended, and the same stored id serves each
    // guest session of this installation.
    if (guest)
        userId = anonymousUserId();
    m_userId = userId;

    const QJsonObject device = deviceDescription();
    const std::optional<QString> ip = co_await publicIpAddress();
    // Has to come before firstInstallDate(): on the first run it is the creation of the
    // fingerprint that writes the install date. In the other order the first session would be
    // reported with a null date.
    const QString fingerprint = deviceFingerprint();
    const std::optional<QString> installed = firstInstallDate();

    // The address and install date are sent as nulls when unknown, whereas isGuest, userEmail and
    // userName are left out when they do not apply. A guest body does not carry an email or name,
    // even if one was passed in.
    QJsonObject body{{"userId", userId}};
    if (guest)
        body.insert("isGuest", true);
    body.insert("deviceInfo", device);
    body.insert("ipAddress", textOrNull(ip));
    body.insert("deviceFingerprint", fingerprint);
    body.insert("firstInstallDate", textOrNull(installed));
    if (!guest && email)
        body.insert("userEmail", *email);
    if (!guest && name)
        body.insert("userName", *name);
    qCDebug(lcAuth).noquote() << "📤 Starting" << (guest ? "guest session" : "session") << "for" << userId
                              << "on" << fingerprint;

    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/activity/session/start"), body, m_settings.startTimeout);
    // No reply at all, as opposed to a reply with a failing status, which is handled below. Both
    // answer false and leave m_sessionId empty, as the old session was closed above.
    if (!reply) {
        qCWarning(lcAuth).noquote() << (guest ? "❌ Guest session start error:" : "❌ Session start error:")
                                    << reply.error().message();
        co_return false;
    }
    qCDebug(lcAuth).noquote() << "📥 Session start answered" << reply->status;
    // Two conditions: the HTTP status and the success mark inside the reply. A 200 whose body
    // reports a failure does not count as a start.
    if (reply->status != 200 || !reply->success()) {
        qCWarning(lcAuth).noquote() << (guest ? "❌ Failed to start guest session:"
                                              : "❌ Failed to start session:")
                                    << reply->status;
        co_return false;
    }
    const QJsonValue id = reply->json->value(QLatin1String("sessionId"));
    if (id.isString()) {
        m_sessionId = id.toString();
        // Stored so that a later run can close the session if this one ends without doing so. A
        // failed write costs only that clean-up: the session itself goes on.
        try {
            m_preferences().set(kLastSessionId, *m_sessionId);
        } catch (const std::exception& e) {
            qCWarning(lcAuth).noquote() << "⚠️ Failed to store session ID:" << errorText(e);
        }
    } else {
        qCWarning(lcAuth) << "⚠️ Failed to store session ID: the reply has no sessionId";
    }
    startHeartbeat();
    qCInfo(lcAuth).noquote() << (guest ? "✅ Guest session started:" : "✅ Session started:")
                             << m_sessionId.value_or(QString());
    co_return true;
}

// Does its work under the lock, so an end requested during a start waits for it and then closes
// the session that the start has opened.
QCoro::Task<> ActivityTrackerService::endSession()
{
    const auto lock = co_await LifecycleLock::acquire(this);
    co_await endOpenSession();
}

// The caller must hold the lifecycle lock, as start() and endSession() do. It does not take the
// lock itself because start() calls it in the middle of its own work.
QCoro::Task<> ActivityTrackerService::endOpenSession()
{
    // The viewing record is closed first, while its session is still open, and also when there is
    // no session id. The timer is stopped before the id is tested, so no further beats are sent
    // during the attempts below.
    co_await stopWatching();
    m_heartbeat.stop();
    if (!m_sessionId)
        co_return;
    const QString id = *m_sessionId;
    bool ended = false;
    // Ends early on the first 200. A reply with another status leads straight to the next attempt;
    // only a request without a reply waits first.
    for (int attempt = 1; attempt <= kEndAttempts && !ended; ++attempt) {
        qCInfo(lcAuth).noquote() << QStringLiteral("🔄 Attempting to end session (attempt %1/%2): %3")
                                        .arg(attempt)
                                        .arg(kEndAttempts)
                                        .arg(id);
        const QJsonObject body{{"sessionId", id}};
        const Result<RestReply> reply =
            co_await m_api.post(QStringLiteral("/activity/session/end"), body, m_settings.endTimeout);
        if (reply && reply->status == 200) {
            qCInfo(lcAuth).noquote() << "✅ Session ended successfully:" << id;
            ended = true;
        } else if (reply) {
            qCWarning(lcAuth).noquote() << "⚠️ Session end failed with status" << reply->status;
        } else {
            qCWarning(lcAuth).noquote() << QStringLiteral("❌ Session end error (attempt %1):").arg(attempt)
                                        << reply.error().message();
            // Attempt 1 waits for delay 0 and attempt 2 for delay 1. Attempt 3 is the last and
            // does not wait, so two delays are enough for three attempts.
            if (attempt < kEndAttempts)
                co_await QCoro::sleepFor(m_settings.endRetryDelays[std::size_t(attempt - 1)]);
        }
    }
    try {
        // Removed whether or not the service confirmed the end, so a later orphan clean-up does
        // not try this id again.
        m_preferences().remove(kLastSessionId);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ Failed to clear stored session ID:" << errorText(e);
    }
    if (!ended)
        qCWarning(lcAuth).noquote() << "⚠️ Could not end session" << id << "after" << kEndAttempts
                                    << "attempts";
    // Local state is cleared even after three failed attempts, so an unreachable service cannot
    // keep a new session from starting.
    m_sessionId.reset();
    m_userId.reset();
}

// Runs without the lifecycle lock, so a session may start while its request is under way. That is
// why the stored id is compared with the current one both before and after the request.
QCoro::Task<> ActivityTrackerService::cleanupOrphanedSession()
{
    std::optional<QString> stored;
    try {
        stored = m_preferences().get<QString>(kLastSessionId);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error during orphaned session cleanup:" << errorText(e);
        co_return;
    }
    // An id equal to the current one belongs to the running session and must not be ended. With no
    // session open m_sessionId is empty, so any stored id that is not blank counts as left over.
    if (!stored || stored->isEmpty() || stored == m_sessionId)
        co_return;
    const QString orphan = *stored;
    qCInfo(lcAuth).noquote() << "🧹 Cleaning up orphaned session:" << orphan;
    const QJsonObject body{{"sessionId", orphan}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/activity/session/end"), body, m_settings.endTimeout);
    // Any reply counts as done, whatever its status, because the service may have closed the
    // session on its own. There is no second attempt.
    if (reply)
        qCInfo(lcAuth) << "✅ Orphaned session cleaned up";
    else
        qCWarning(lcAuth).noquote()
            << "⚠️ Failed to cleanup orphaned session (backend might have already cleaned it):"
            << reply.error().message();
    // A start that finished meanwhile has stored its own id: that one stays.
    try {
        // Read again, since the value may have changed during the request: if "A" was being closed
        // and a start has stored "B" meanwhile, "B" differs from "A" and is kept.
        PreferencesStore preferences = m_preferences();
        if (preferences.get<QString>(kLastSessionId) == orphan)
            preferences.remove(kLastSessionId);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error during orphaned session cleanup:" << errorText(e);
    }
}

QCoro::Task<bool> ActivityTrackerService::startWatching(std::optional<QString> category, QString contentId,
                                                        QString contentTitle, QString contentType)
{
    // A start or end under way decides whether a session is open.
    while (m_lifecycleBusy)
        co_await qCoro(this, &ActivityTrackerService::lifecycleReleased);
    // The lock is only waited for and not taken, because startGuestSession() acquires it itself.
    // Both members are tested since a failed start leaves m_userId set without a session id.
    if (!m_sessionId || !m_userId) {
        qCInfo(lcAuth) << "⚠️ No active session, starting guest session...";
        if (!co_await startGuestSession()) {
            qCWarning(lcAuth) << "❌ Failed to start guest session";
            co_return false;
        }
    }
    // Built after a possible guest start, so that it carries the ids which that start has just
    // set.
    const QJsonObject body{{"userId", textOrNull(m_userId)},  {"sessionId", textOrNull(m_sessionId)},
                           {"contentType", contentType},      {"contentId", contentId},
                           {"contentTitle", contentTitle},    {"channelName", QJsonValue::Null},
                           {"category", textOrNull(category)}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/activity/viewing"), body, m_settings.viewingTimeout);
    if (!reply) {
        qCWarning(lcAuth).noquote() << "❌ Viewing tracking error:" << reply.error().message();
        co_return false;
    }
    if (reply->status != 200 || !reply->success()) {
        qCWarning(lcAuth).noquote() << "❌ Failed to track viewing:" << reply->status;
        co_return false;
    }
    // The id sits one level down, as in {"activity": {"id": "x"}}. A missing or wrongly typed
    // "activity" becomes an empty object, so the isString() test below covers that case too.
    const QJsonValue id = reply->json->value(QLatin1String("activity")).toObject().value(QLatin1String("id"));
    if (!id.isString()) {
        qCWarning(lcAuth) << "❌ Viewing tracking error: the reply has no activity id";
        co_return false;
    }
    // Kept for stopWatching(), which needs it to close the record. It is set only after a complete
    // reply, so a failed call leaves the earlier value alone.
    m_viewingActivityId = id.toString();
    qCInfo(lcAuth).noquote()
        << QStringLiteral("📺 Started tracking: %1 (%2)").arg(contentTitle, id.toString());
    co_return true;
}

// Does nothing when no record is open, so it can be called at any time, as endOpenSession() does.
QCoro::Task<> ActivityTrackerService::stopWatching()
{
    if (!m_viewingActivityId)
        co_return;
    co_await stopViewing(*m_viewingActivityId);
}

// Takes the id by value: m_viewingActivityId may be replaced during the request, and the
// comparison at the end needs the id this call set out to close. That id is forgotten even when
// the request failed, so a stop is tried once.
QCoro::Task<> ActivityTrackerService::stopViewing(QString id)
{
    const QJsonObject body{{"activityId", id}};
    const Result<RestReply> reply =
        co_await m_api.post(QStringLiteral("/activity/viewing/stop"), body, m_settings.viewingTimeout);
    if (reply)
        qCInfo(lcAuth).noquote() << "⏹️ Stopped tracking:" << id;
    else
        qCWarning(lcAuth).noquote() << "❌ Stop watching error:" << reply.error().message();
    // A record opened while this one was being closed stays open.
    if (m_viewingActivityId == id)
        m_viewingActivityId.reset();
}

// The address is an optional extra. Every failure answers none, and start() then sends a null and
// carries on.
QCoro::Task<std::optional<QString>> ActivityTrackerService::publicIpAddress()
{
    const Result<RestReply> reply =
        co_await m_ipEcho.get(QStringLiteral("?format=json"), m_settings.ipTimeout);
    // The conditions below run in a fixed order: a missing reply first, then the status, then the
    // JSON body before a value is read from it.
    std::optional<QString> ip;
    if (!reply)
        qCWarning(lcNetwork).noquote() << "⚠️ Could not get IP address:" << reply.error().message();
    else if (reply->status != 200 || !reply->json || !reply->json->value(QLatin1String("ip")).isString())
        qCWarning(lcNetwork).noquote() << "⚠️ Could not get IP address: status" << reply->status;
    else
        ip = reply->json->value(QLatin1String("ip")).toString();
    co_return ip;
}

QString ActivityTrackerService::newIdentifier(const char* prefix, int suffixLength, bool withSuffix) const
{
    // Holds 36 characters, which is the bound used below; the array's size is 37 because of the
    // closing zero, so sizeof must not serve as the bound.
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // For example, at 1700000000000 ms the prefix "device_" and 16 suffix characters give
    // "device_1700000000000_" followed by 16 characters, 37 in all. Without a suffix the text ends
    // after the digits.
    QString id = QLatin1String(prefix) + QString::number(millisNow(m_clock));
    if (!withSuffix)
        return id;
    // The suffix comes from the system's cryptographic source, so two devices set up in the same
    // millisecond still differ.
    id += u'_';
    for (int i = 0; i < suffixLength; ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
    return id;
}

// Created on first use and read back afterwards, so the same device reports the same value in each
// session as long as the preferences last.
QString ActivityTrackerService::deviceFingerprint()
{
    return storedIdentifier(kDeviceFingerprint, "device_", 16, "device fingerprint");
}

QString ActivityTrackerService::anonymousUserId()
{
    return storedIdentifier(kAnonymousUserId, "guest_", 8, "anonymous ID");
}

// Gets a stored identifier or creates and stores one. The key decides whether the install date is
// written along with it: only a new fingerprint does that, so creating an anonymous id leaves the
// date alone.
QString ActivityTrackerService::storedIdentifier(const QString& key, const char* prefix, int suffixLength,
                                                 const char* label)
{
    try {
        PreferencesStore preferences = m_preferences();
        if (auto stored = preferences.get<QString>(key))
            return *stored;
        const QString id = newIdentifier(prefix, suffixLength, true);
        preferences.set(key, id);
        // The installation counts from its first fingerprint.
        if (key == kDeviceFingerprint)
            preferences.set(kFirstInstallDate,
                            isoDateTimeText(QDateTime::fromMSecsSinceEpoch(millisNow(m_clock), Qt::UTC)));
        qCInfo(lcAuth).noquote() << "🆔 Generated" << label << id;
        return id;
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "❌ Error getting" << label << errorText(e);
        // With unusable preferences the caller still gets an identifier, for example
        // "guest_1700000000000". It has no suffix and is not stored, so the next call may answer a
        // different one.
        return newIdentifier(prefix, 0, false);
    }
}

// Only reads. None covers both a date that was never written and preferences that cannot be read,
// and start() sends a null in either case.
std::optional<QString> ActivityTrackerService::firstInstallDate()
{
    try {
        return m_preferences().get<QString>(kFirstInstallDate);
    } catch (const std::exception& e) {
        qCWarning(lcAuth).noquote() << "⚠️ Could not read the first install date:" << errorText(e);
        return std::nullopt;
    }
}

void ActivityTrackerService::startHeartbeat()
{
    m_heartbeat.start();  // restarts a running timer; the first beat comes one interval later
}

void ActivityTrackerService::beat()
{
    // Lets the timer end itself when it fires without a session id, instead of relying on each
    // path to stop it.
    if (!m_sessionId) {
        m_heartbeat.stop();
        return;
    }
    sendHeartbeat(*m_sessionId);  // not awaited: a slow beat must not hold the timer
}

// Takes the id by value because the session may end, and m_sessionId be cleared, while the request
// is still running. The result is only logged: a failed beat neither ends the session nor stops
// the timer, and the next beat is the retry.
QCoro::Task<> ActivityTrackerService::sendHeartbeat(QString sessionId)
{
    const QJsonObject body{{"sessionId", sessionId}};
    const Result<RestReply> reply = co_await m_api.patch(QStringLiteral("/activity/session/heartbeat"), body,
                                                         m_settings.heartbeatTimeout);
    if (!reply)
        qCWarning(lcAuth).noquote() << "❌ Heartbeat error:" << reply.error().message();
    else if (reply->status == 200)
        qCDebug(lcAuth) << "💓 Heartbeat sent";
    else
        qCWarning(lcAuth).noquote() << "❌ Heartbeat failed:" << reply->status;
}

}  // namespace zuvelo
