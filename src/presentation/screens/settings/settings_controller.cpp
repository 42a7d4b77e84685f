/*
 * Gathers what the settings page shows (account, Telegram link, autoplay, catalogue counts) and
 * carries out its actions through the services. reload() reads autoplay at once, then
 * readAccount() awaits the account and either takes the device's own counts or goes on to
 * readContent() for the checked ones. Both reads compare a shared generation number after waiting,
 * so answers from an earlier read are dropped. Actions run as coroutines that nobody awaits; each
 * checks a QPointer before touching members again, and flags keep profile saves, health checks and
 * sign-outs from overlapping.
 */
#include "presentation/screens/settings/settings_controller.h"

#include "core/config/build_settings.h"
#include "core/config/service_addresses.h"
#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QPointer>

#include <algorithm>

namespace zuvelo {
namespace {

QDateTime toDateTime(Clock::TimePoint time)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count(), Qt::UTC);
}

// The common part of an account row. A count of -1 means the text has no number; callers add
// either "value", shown as it is, or "valueKey", a translation key.
QVariantMap row(const char* id, const char* titleKey, const char* icon)
{
    return {{"id", QString::fromLatin1(id)},
            {"titleKey", QString::fromLatin1(titleKey)},
            {"icon", QString::fromLatin1(icon)},
            {"count", -1}};
}

// An absent or non-numeric entry reads as 0, so an incomplete reply counts as too little content
// instead of raising an error.
int countOf(const QJsonObject& counts, const char* key)
{
    return counts.value(QLatin1StringView(key)).toInt(0);
}

}  // namespace

SettingsController::SettingsController(SettingsServices* services, Navigator* navigator, const Clock& clock,
                                       QObject* parent)
    : QObject(parent),
      m_services(services),
      m_navigator(navigator),
      m_clock(clock)
{}

SettingsController* SettingsController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<SettingsController>::forQml();
}

QVariantList SettingsController::accountRows() const
{
    // The rows are computed on each read, so the membership age follows the clock without being
    // stored.
    return m_account ? accountRowsOf(*m_account, toDateTime(m_clock.now())) : QVariantList();
}

QVariantMap SettingsController::profile() const
{
    if (!m_account)
        return {};
    return {{"name", m_account->name()},
            {"phone", m_account->phone().value_or(QString())},
            {"country", m_account->country().value_or(QString())}};
}

void SettingsController::setTelegram(bool linked, const QString& handle)
{
    // Account reads call this each time, so the signal is kept for a real change of either value.
    if (linked == m_telegramLinked && handle == m_telegramHandle)
        return;
    m_telegramLinked = linked;
    m_telegramHandle = handle;
    emit telegramChanged();
}

QString SettingsController::appVersion() const
{
    return QString::fromUtf8(settings::kAppVersion);
}

QVariantList SettingsController::accountRowsOf(const UserAccount& account, const QDateTime& now)
{
    QVariantList rows;
    QVariantMap name = row("name", "settings.account.name", "person");
    name.insert("value", account.name());
    rows.append(name);
    QVariantMap email = row("email", "settings.account.email", "email");
    email.insert("value", account.email());
    rows.append(email);
    // Phone and country get a row when they hold text; the other rows are present for every
    // account.
    if (account.phone() && !account.phone()->isEmpty()) {
        QVariantMap phone = row("phone", "settings.account.phone", "phone");
        phone.insert("value", *account.phone());
        rows.append(phone);
    }
    if (account.country() && !account.country()->isEmpty()) {
        QVariantMap country = row("country", "settings.account.country", "flag");
        country.insert("value", *account.country());
        rows.append(country);
    }
    QVariantMap edit = row("edit", "settings.account.edit", "edit");
    edit.insert("valueKey", QStringLiteral("settings.account.edit_hint"));
    rows.append(edit);
    // Any status other than exactly "active" is shown as pending.
    const bool active = account.status() == u"active";
    QVariantMap status = row("status", "settings.account.status", active ? "active" : "pending");
    status.insert("valueKey", active ? QStringLiteral("settings.account.active")
                                     : QStringLiteral("settings.account.pending"));
    rows.append(status);
    QVariantMap since = row("member_since", "settings.account.member_since", "calendar");
    // Merging replaces the row's default count of -1 with the one memberSince() computed.
    since.insert(memberSince(account.createdAt(), now));
    rows.append(since);
    return rows;
}

QVariantMap SettingsController::memberSince(const QDateTime& createdAt, const QDateTime& now)
{
    // Counts full 24-hour periods, not calendar days, so an account created late yesterday can
    // still read as today. A creation time in the future also falls into the first case.
    const qint64 days = createdAt.msecsTo(now) / (24LL * 60 * 60 * 1000);
    if (days < 1)
        return {{"valueKey", QStringLiteral("settings.account.member_today")}, {"count", -1}};
    if (days < 30)
        return {{"valueKey", QStringLiteral("settings.account.days_ago")}, {"count", int(days)}};
    // Months are taken as 30 days and years as 365: 45 days give 1 month, 364 give 12 months and
    // 400 give 1 year.
    if (days < 365)
        return {{"valueKey", QStringLiteral("settings.account.months_ago")}, {"count", int(days / 30)}};
    return {{"valueKey", QStringLiteral("settings.account.years_ago")}, {"count", int(days / 365)}};
}

QString SettingsController::healthStatusOf(const QJsonObject& counts)
{
    // Comparing with a JSON true means an absent flag, or one of another type, also reads as no
    // content.
    if (counts.value(QLatin1StringView("has_content")) != QJsonValue(true))
        return QStringLiteral("none");
    // One count below its expected minimum is enough for "incomplete", however large the others
    // are.
    if (countOf(counts, "live_channels") < kExpectedLive ||
        countOf(counts, "vod_content") < kExpectedMovies ||
        countOf(counts, "series_content") < kExpectedSeries)
        return QStringLiteral("incomplete");
    return QStringLiteral("healthy");
}

QVariantMap SettingsController::statColumn(int count, int expected)
{
    // The product is computed in 64 bits, since count * 100 would overflow an int above roughly 21
    // million. 450 of 500 gives 90 and "good", 249 of 500 gives 49 and "poor"; a surplus stops at
    // 100, and an expected value of zero or less gives 0.
    const int percent =
        expected > 0 ? int(std::clamp(qint64(count) * 100 / expected, qint64(0), qint64(100))) : 0;
    const char* tone = percent >= 90 ? "good" : percent >= 50 ? "fair" : "poor";
    return {{"count", count}, {"percent", percent}, {"tone", QString::fromLatin1(tone)}};
}

QUrl SettingsController::telegramLink(const QString& accountId)
{
    // Telegram passes the start parameter to the bot, which is how the account id travels with the
    // link. All three values go into one arg() call, so a percent sequence inside one of them is
    // not taken for a placeholder.
    return QUrl(QStringLiteral("https://%1/%2?start=LINK-%3")
                    .arg(ServiceAddresses::current().telegramHost, QString::fromUtf8(settings::kTelegramBot),
                         accountId));
}

void SettingsController::reload()
{
    // Autoplay counts as on when nothing is stored, when there are no services and when reading
    // fails. A failure here does not stop the account read below.
    try {
        const std::optional<bool> stored = m_services ? m_services->autoplay() : std::nullopt;
        m_autoplay = stored.value_or(true);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Settings: autoplay not read:" << redact(errorText(e));
        m_autoplay = true;
    }
    emit autoplayChanged();
    readAccount();
}

QCoro::Task<> SettingsController::readAccount()
{
    // A new number makes every read still in progress stale, both account and content.
    const quint64 generation = ++m_readGeneration;
    // The page shows no account while the new one is fetched; the Telegram state stays as it was
    // until the answer arrives.
    m_account.reset();
    emit accountChanged();
    setContent(QStringLiteral("absent"), {});
    if (!m_services)
        co_return;
    QPointer<SettingsController> self(this);
    std::optional<UserAccount> account = co_await m_services->currentAccount();
    if (!self || generation != m_readGeneration)
        co_return;
    m_account = std::move(account);
    emit accountChanged();
    // Only a non-empty chat id makes the account linked; a handle alone does not. Without an
    // account the state becomes unlinked.
    setTelegram(m_account && m_account->telegramChatId() && !m_account->telegramChatId()->isEmpty(),
                m_account ? m_account->telegramHandle().value_or(QString()) : QString());
    if (m_account)
        qCDebug(lcUi).noquote() << "⚙️ Settings: account shown (read" << ++m_accountReads << ")";
    if (!m_account)
        co_return;
    const std::optional<UserCredentials> credentials = m_account->credentials();
    if (credentials && xtreamDownloadCodes(*credentials)) {
        // Downloaded straight from the provider's panel, this catalogue is kept on the device
        // and never in the cloud: the device's counts are what the account has.
        const LoadedCatalogue loaded = m_services->loadedCatalogue();
        qCDebug(lcUi).noquote() << "⚙️ Settings: on this device" << loaded.live << "channels,"
                                << loaded.movies << "movies," << loaded.series << "series";
        // The status "device" takes the place of a health grade: these counts are not compared
        // with the expected minimums, and no content check is started.
        setContent(QStringLiteral("ready"), {{"status", QStringLiteral("device")},
                                             {"live", loaded.live},
                                             {"movies", loaded.movies},
                                             {"series", loaded.series}});
        co_return;
    }
    readContent(m_account->id());
}

QCoro::Task<> SettingsController::readContent(QString userId)
{
    // The number is read, not raised, because this check belongs to the account read that started
    // it and becomes stale together with it.
    const quint64 generation = m_readGeneration;
    setContent(QStringLiteral("checking"), {});
    QPointer<SettingsController> self(this);
    try {
        const QJsonObject counts = co_await m_services->checkContent(userId);
        if (!self || generation != m_readGeneration)
            co_return;
        setContent(QStringLiteral("ready"), {{"status", healthStatusOf(counts)},
                                             {"live", countOf(counts, "live_channels")},
                                             {"movies", countOf(counts, "vod_content")},
                                             {"series", countOf(counts, "series_content")}});
    } catch (const std::exception& e) {
        // A late failure is checked like a late answer, or it would overwrite the result of a
        // newer read.
        if (!self || generation != m_readGeneration)
            co_return;
        qCWarning(lcUi).noquote() << "⚠️ Settings: content check failed:" << redact(errorText(e));
        // Not "no content": the counts are unknown.
        setContent(QStringLiteral("failed"), {{"status", QStringLiteral("unknown")}});
    }
}

void SettingsController::setContent(const QString& state, const QVariantMap& content)
{
    // Both values are set before the one signal, so a handler sees a state and content that belong
    // together.
    m_contentState = state;
    m_content = content;
    emit contentChanged();
}

void SettingsController::setAutoplay(bool value)
{
    saveAutoplaySteps(value);
}

QCoro::Task<> SettingsController::saveAutoplaySteps(bool value)
{
    if (!m_services)
        co_return;
    QPointer<SettingsController> self(this);
    try {
        // The new value is adopted after the save succeeds; until then m_autoplay keeps the old
        // one, which is what a failed save falls back to.
        co_await m_services->saveAutoplay(value);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Settings: autoplay not saved:" << redact(errorText(e));
        if (self)
            emit autoplayChanged();  // the switch goes back to the stored value
        co_return;
    }
    if (!self)
        co_return;
    m_autoplay = value;
    emit autoplayChanged();
    emit message(value ? QStringLiteral("settings.autoplay_enabled")
                       : QStringLiteral("settings.autoplay_disabled"),
                 QStringLiteral("success"), 1000, QString());
}

void SettingsController::saveProfile(const QString& name, const QString& phone, const QString& country)
{
    if (m_profileSaving)
        return;
    // An empty text in profileFailed marks the missing name; a failed update passes its error text
    // instead.
    if (name.trimmed().isEmpty()) {
        emit profileFailed(QString());
        return;
    }
    saveProfileSteps(name.trimmed(), phone.trimmed(), country.trimmed());
}

QCoro::Task<> SettingsController::saveProfileSteps(QString name, QString phone, QString country)
{
    if (!m_services)
        co_return;
    QPointer<SettingsController> self(this);
    m_profileSaving = true;
    emit profileSavingChanged();
    QString failure;
    bool failed = false;
    // The failure is only recorded here and reported further down, so both outcomes first clear
    // the saving flag and a handler of either signal can save again.
    try {
        co_await m_services->updateProfile(name, phone, country);
    } catch (const std::exception& e) {
        failed = true;
        // Redacted once, because the same text goes to the log and to the page.
        failure = redact(errorText(e));
    }
    if (!self)
        co_return;
    m_profileSaving = false;
    emit profileSavingChanged();
    if (failed) {
        qCWarning(lcUi).noquote() << "❌ Profile update failed:" << failure;
        emit profileFailed(failure);
        co_return;
    }
    qCDebug(lcUi) << "✅ Profile updated";
    emit profileSaved();
    emit message(QStringLiteral("settings.profile_saved"), QStringLiteral("success"), 4000, QString());
    readAccount();  // the section shows what was stored
}

void SettingsController::runHealthCheck()
{
    if (!m_healthChecking)
        healthCheckSteps();
}

QCoro::Task<> SettingsController::healthCheckSteps()
{
    if (!m_services)
        co_return;
    QPointer<SettingsController> self(this);
    // Set before the await, so that runHealthCheck() turns down a second request while this one is
    // running.
    m_healthChecking = true;
    emit healthCheckingChanged();
    const HealthRun run = co_await m_services->runHealthCheck();
    if (!self)
        co_return;
    m_healthChecking = false;
    emit healthCheckingChanged();
    // The outcome selects the translated text and its tone; the run's own message goes along as
    // the detail.
    switch (run.outcome) {
    case HealthRun::Outcome::Healthy:
        emit message(QStringLiteral("settings.health.healthy_run"), QStringLiteral("success"), 4000,
                     run.message);
        break;
    case HealthRun::Outcome::Issues:
        emit message(QStringLiteral("settings.health.issues_run"), QStringLiteral("warning"), 4000,
                     run.message);
        break;
    case HealthRun::Outcome::Skipped:
        emit message(QStringLiteral("settings.health.skipped_run"), QStringLiteral("info"), 4000,
                     run.message);
        break;
    case HealthRun::Outcome::Failed:
        emit message(QStringLiteral("settings.health.failed_run"), QStringLiteral("error"), 4000,
                     run.message);
        break;
    }
}

void SettingsController::linkTelegram()
{
    linkTelegramSteps();
}

QCoro::Task<> SettingsController::linkTelegramSteps()
{
    if (!m_services)
        co_return;
    QPointer<SettingsController> self(this);
    // Checked before the account is requested, so a signed-out user gets this specific reason
    // without a wait.
    if (m_services->currentUserId().isEmpty()) {
        emit message(QStringLiteral("settings.telegram.failed"), QStringLiteral("error"), 4000,
                     QStringLiteral("Not logged in"));
        co_return;
    }
    const std::optional<UserAccount> account = co_await m_services->currentAccount();
    if (!self)
        co_return;
    if (!account) {
        emit message(QStringLiteral("settings.telegram.failed"), QStringLiteral("error"), 4000,
                     QStringLiteral("Could not fetch user account"));
        co_return;
    }
    // The link needs the account's own id, which is why the account is fetched first.
    if (!m_services->openLink(telegramLink(account->id()))) {
        emit message(QStringLiteral("settings.telegram.failed"), QStringLiteral("error"), 4000,
                     QStringLiteral("Could not open Telegram"));
        co_return;
    }
    // Says only that the link was opened. The linked state is not changed here; a later account
    // read picks it up.
    emit message(QStringLiteral("settings.telegram.opening"), QStringLiteral("info"), 5000, QString());
}

void SettingsController::openPage(const QString& location)
{
    // Only these pages can be opened from here; any other location is ignored without a signal.
    if (location != QLatin1String(Routes::myDevices) && location != QLatin1String(Routes::feedback) &&
        location != QLatin1String(Routes::qrScanner) && location != QLatin1String(Routes::contactUs) &&
        location != QLatin1String(Routes::privacyPolicy) && location != QLatin1String(Routes::termsOfService))
        return;
    // Emitted whether or not there is a navigator, so listeners learn of the request in both
    // cases.
    emit pageRequested(location);
    if (m_navigator)
        m_navigator->push(location);
}

void SettingsController::signOut()
{
    if (!m_signingOut)
        signOutSteps();
}

QCoro::Task<> SettingsController::signOutSteps()
{
    m_signingOut = true;
    QPointer<SettingsController> self(this);
    // Without services there is nothing to await, yet the local state is still cleared and the
    // login page requested.
    if (m_services)
        co_await m_services->signOut();  // reports its own failure; never stops halfway
    if (!self)
        co_return;
    m_signingOut = false;
    // Account and Telegram state are cleared before the login page is requested, so nothing of the
    // old user is left in them when the page changes.
    m_account.reset();
    emit accountChanged();
    setTelegram(false, {});
    emit pageRequested(QString::fromLatin1(Routes::login));
    if (m_navigator)
        m_navigator->go(QString::fromLatin1(Routes::login));
}

}  // namespace zuvelo
