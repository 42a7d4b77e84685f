/*
 * Checks whether an account's catalogue is present and complete in the cloud, and starts repairs
 * where it is not. runHealthCheck lets one check through at a time and hands over to run, which
 * reads the account, compares the content counts with minimums, then looks at the download and
 * parsing figures. The helper checks turn exceptions into default figures, so one failed query
 * does not end the run. Repairs lead to requestImport, which asks the server for an import and is
 * not awaited by the check, so an answer describes the state before any repair has finished.
 */
#include "data/services/hosted/content_health_check_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/rest/rest_api_client.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zuvelo {

namespace {

// A failure raised here; its text form is "Exception: " and the message.
class CheckError : public std::runtime_error {
public:
    explicit CheckError(const QString& message) : std::runtime_error(("Exception: " + message).toStdString())
    {}
};

// A count of the content check: absent is 0; anything but a whole number fails the check.
qint64 countOf(const QJsonObject& reply, const char* key)
{
    // 12 gives 12, and an absent or null value gives 0. 12.5 fails on the floor comparison, and
    // the string "12" fails because it is not a JSON number.
    const QJsonValue value = reply.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number))
        throw CheckError(QStringLiteral("%1 is not an integer").arg(QLatin1StringView(key)));
    return qint64(number);
}

// Lenient counterpart of countOf: a missing, null or text value becomes 0 and 12.7 becomes 12,
// with no exception. The completeness checks read 0 as "no figure recorded" for the expected size
// and the line total.
qint64 numberOr0(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    return value.isDouble() ? qint64(value.toDouble()) : 0;
}

}  // namespace

QString toString(IssueSeverity severity)
{
    return severity == IssueSeverity::warning ? QStringLiteral("IssueSeverity.warning")
                                              : QStringLiteral("IssueSeverity.critical");
}

// Joins the REST answer with a series count queried separately. Throws when the REST part fails,
// but not when only the count does. userId is held by value, so it lives in the coroutine across
// the waits; api and client are references and must outlive the task.
QCoro::Task<QJsonObject> checkUserContent(const RestApiClient& api, HostedBackendClient& client,
                                          QString userId)
{
    // Encoding keeps an id with characters such as & or # inside the one query parameter.
    const QString path = QStringLiteral("/premium/check-content?user_id=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(userId));
    const Result<RestReply> reply = co_await api.get(path, std::chrono::seconds(10));
    if (!reply)
        throw CheckError(reply.error().message());
    if (reply->status != 200)
        throw CheckError(QStringLiteral("Failed to check content: %1").arg(reply->status));
    if (!reply->json)
        throw CheckError(QStringLiteral("Failed to check content: no JSON object"));
    QJsonObject answer = *reply->json;
    qint64 series = 0;
    try {
        // Only the count is used, not the rows, so the range is held to 0..0.
        const HostedResult counted = co_await client.from(QStringLiteral("series_metadata"))
                                         .select(QStringLiteral("series_id"))
                                         .eq(QStringLiteral("user_id"), userId)
                                         .range(0, 0)
                                         .exactCount()
                                         .execute();
        series = counted.count.value_or(0);
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote() << "⚠️ Could not count series:" << errorText(e);
    }
    // Replaces any series_content the REST answer already had, so callers see the count from the
    // table, or 0 when it could not be read.
    answer.insert(QStringLiteral("series_content"), series);
    co_return answer;
}

ContentHealthCheckService::ContentHealthCheckService(HostedBackendClient& client, const RestApiClient& api,
                                                     AccountReader readAccount)
    : m_client(client),
      m_api(api),
      m_readAccount(std::move(readAccount))
{}

QCoro::Task<HealthCheckResult> ContentHealthCheckService::runHealthCheck()
{
    // The flag is set before the first co_await. A second call made while the first is suspended
    // therefore sees it and returns at once, without queries or repairs of its own.
    if (s_isRunning)
        co_return HealthCheckResult{true, tr("Check already in progress"), false};
    s_isRunning = true;
    HealthCheckResult result;
    try {
        result = co_await run();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "🏥 ❌ Health check error:" << errorText(e);
        result = HealthCheckResult{false, tr("Health check failed: ") + errorText(e), true, true};
    }
    // Reached after success and after a caught exception alike, since the catch above turns the
    // error into a result. An early return placed between setting the flag and this line would
    // block later checks.
    s_isRunning = false;
    co_return result;
}

QCoro::Task<HealthCheckResult> ContentHealthCheckService::run()
{
    if (!m_client.auth().currentUser())
        co_return HealthCheckResult{true, tr("No user logged in"), false};
    std::optional<UserAccount> account;
    // An empty reader is allowed and ends the same way as a reader that finds no account.
    if (m_readAccount)
        account = co_await m_readAccount();
    if (!account)
        co_return HealthCheckResult{true, tr("No account found"), false};
    const QString accountId = account->id();
    const bool hasPlaylist = account->credentials() && account->credentials()->hasM3u();
    // Downloaded straight from an Xtream Codes panel, the catalogue is kept on the device only.
    const bool keptOnDevice = account->credentials() && xtreamDownloadCodes(*account->credentials());

    QList<HealthIssue> issues;
    // hasContent is false both when the server reports no content and when the check failed. The
    // two differ by the "error" key in the response, which the device-only branch below relies on.
    const ContentStats content = co_await checkDatabaseContent(accountId);
    if (content.hasContent) {
        if (content.liveChannels < kMinLiveChannels)
            issues.append({IssueSeverity::warning, QStringLiteral("Channel count below expected minimum")});
        if (content.vodContent < kMinMovies)
            issues.append({IssueSeverity::warning, QStringLiteral("Movie count below expected minimum")});
        if (content.seriesContent < kMinSeries) {
            issues.append({IssueSeverity::warning, QStringLiteral("Series count below expected minimum")});
            // Too few series is only a warning; an import is requested when there are none at all
            // and the account has a playlist to import from.
            if (content.seriesContent == 0 && hasPlaylist)
                triggerSeriesImport(accountId);
        }
        const DownloadStats download = co_await checkDownloadCompleteness(accountId);
        if (!download.isComplete) {
            issues.append({IssueSeverity::critical, QStringLiteral("M3U download incomplete")});
            // Awaited, so the old content has been dealt with and the import requested before the
            // parsing figures are read.
            co_await triggerRedownload(*account);
        }
        const ParsingStats parsing = co_await checkParsingCompleteness(accountId);
        if (!parsing.isComplete) {
            issues.append({IssueSeverity::warning, QStringLiteral("Content parsing may be incomplete")});
            // Two thresholds apply. With 2000 lines, 1000 items are expected: 850 parsed is 85
            // percent, under the 90 needed for completeness, so it earns the warning only; 700 is
            // also under 80 percent and leads to a new download.
            if (double(parsing.parsedItems) < 0.8 * double(parsing.expectedItems)) {
                qCDebug(lcCatalogue) << "🏥 Re-parsing:" << parsing.parsedItems << "of"
                                     << parsing.expectedItems;
                co_await triggerRedownload(*account);
            }
        }
    } else if (keptOnDevice && !content.response.contains(QLatin1StringView("error"))) {
        // No cloud copy is no gap for such a catalogue: there is nothing to repair.
        qCDebug(lcCatalogue) << "🏥 No cloud copy: the catalogue comes straight from the provider";
        co_return HealthCheckResult{
            true, tr("Your catalogue comes straight from your provider; it is not kept in the cloud")};
    } else {
        // Also reached when the content check failed, even for a catalogue kept on the device,
        // because the branch above requires a response without "error". The finding is added
        // first, so it is reported even if no import can be started.
        issues.append({IssueSeverity::critical, QStringLiteral("No content found in database")});
        triggerInitialImport(*account);
    }
    const auto critical = std::count_if(issues.cbegin(), issues.cend(), [](const HealthIssue& issue) {
        return issue.severity == IssueSeverity::critical;
    });
    const auto warnings = issues.size() - critical;
    for (const HealthIssue& issue : issues)
        qCDebug(lcCatalogue).noquote() << "🏥" << toString(issue.severity) << issue.message;
    // Warnings alone still count as healthy; they show up in the log and, beside critical issues,
    // in the message. One critical issue and two warnings give "Found 1 critical issues and 2
    // warnings" before translation.
    if (critical == 0)
        co_return HealthCheckResult{true, tr("Content is healthy")};
    QString message = tr("Found %n critical issues", nullptr, int(critical));
    if (warnings > 0)
        message += tr(" and %n warnings", nullptr, int(warnings));
    co_return HealthCheckResult{false, message};
}

QCoro::Task<ContentHealthCheckService::ContentStats>
ContentHealthCheckService::checkDatabaseContent(QString accountId)
{
    ContentStats stats;
    try {
        const QJsonObject reply = co_await checkUserContent(m_api, m_client, accountId);
        stats.response = reply;
        stats.hasContent = reply.value(QLatin1StringView("has_content")).toBool(false);
        stats.liveChannels = countOf(reply, "live_channels");
        stats.vodContent = countOf(reply, "vod_content");
        stats.seriesContent = countOf(reply, "series_content");
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error checking database content:" << errorText(e);
        // countOf can throw after hasContent and some counts were already set. Replacing the whole
        // struct keeps such a half-filled answer from being taken as real content.
        stats = ContentStats{};
        stats.response = QJsonObject{{"error", errorText(e)}};
    }
    co_return stats;
}

QCoro::Task<ContentHealthCheckService::DownloadStats>
ContentHealthCheckService::checkDownloadCompleteness(QString accountId)
{
    DownloadStats stats;
    try {
        const std::optional<QJsonObject> row =
            co_await m_client.from(QStringLiteral("playlist_sync_status"))
                .select(QStringLiteral("download_size_bytes, expected_size_bytes, last_sync_status"))
                .eq(QStringLiteral("user_id"), accountId)
                .maybeSingle();
        if (!row) {
            // No record of a server-side download: unknown, which is no finding (and no reason to
            // clear anything).
            stats.known = false;
            co_return stats;
        }
        const qint64 downloaded = numberOr0(*row, "download_size_bytes");
        const qint64 expected = numberOr0(*row, "expected_size_bytes");
        // Without an expected size there is nothing to compare, so the size received stands for
        // both figures and no percentage is worked out. This also keeps the division below from a
        // zero divisor.
        if (expected == 0) {
            stats.expectedBytes = downloaded;
            stats.downloadedBytes = downloaded;
            co_return stats;
        }
        stats.expectedBytes = expected;
        stats.downloadedBytes = downloaded;
        stats.missingBytes = expected - downloaded;
        // With 200 bytes expected, 188 received is 94 percent and incomplete, while 192 is 96
        // percent and complete. The clamp covers a download larger than expected: 1200 of 1000
        // counts as 100 percent, though missingBytes is then -200.
        stats.percentage = std::clamp(double(downloaded) / double(expected) * 100.0, 0.0, 100.0);
        stats.isComplete = stats.percentage >= 95.0;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error checking download completeness:" << errorText(e);
        stats = DownloadStats{};
    }
    co_return stats;
}

QCoro::Task<ContentHealthCheckService::ParsingStats>
ContentHealthCheckService::checkParsingCompleteness(QString accountId)
{
    ParsingStats stats;
    try {
        const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("playlist_sync_status"))
                                                   .select(QStringLiteral("total_lines, parsed_items"))
                                                   .eq(QStringLiteral("user_id"), accountId)
                                                   .maybeSingle();
        if (!row)
            co_return stats;
        const qint64 total = numberOr0(*row, "total_lines");
        const qint64 parsed = numberOr0(*row, "parsed_items");
        stats.totalLines = total;
        stats.parsedItems = parsed;
        if (total == 0) {
            stats.expectedItems = parsed;
            co_return stats;
        }
        // An entry of a playlist takes two lines.
        stats.expectedItems = total / 2;
        // Integer halving turns a total of 1 into 0 expected items, which would otherwise be a
        // zero divisor; that case counts as 100 percent.
        stats.percentage = stats.expectedItems == 0
                               ? 100.0
                               : std::clamp(double(parsed) / double(stats.expectedItems) * 100.0, 0.0, 100.0);
        stats.isComplete = stats.percentage >= 90.0;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error checking parsing completeness:" << errorText(e);
        stats = ParsingStats{};
    }
    co_return stats;
}

// A QCoro task starts running in the call itself and goes on after its Task object is dropped, so
// this returns at the first real wait. The outcome reaches the log only; callers cannot learn it.
void ContentHealthCheckService::startImport(const QString& accountId)
{
    // Runs on after the check has answered, possibly after this service is gone: it holds the
    // app's client and REST client only.
    QCoro::Task<void> running = requestImport(&m_client, &m_api, accountId);
    Q_UNUSED(running);
}

// Sends the same account-wide request as the other repairs. It does not test for a playlist
// itself; run does so before calling.
void ContentHealthCheckService::triggerSeriesImport(const QString& accountId)
{
    try {
        startImport(accountId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error triggering series import:" << errorText(e);
    }
}

void ContentHealthCheckService::triggerInitialImport(const UserAccount& account)
{
    try {
        if (!account.credentials() || !account.credentials()->hasM3u()) {
            qCDebug(lcCatalogue) << "⚠️ No M3U URL available, cannot import";
            return;
        }
        startImport(account.id());
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error triggering initial import:" << errorText(e);
    }
}

// Empties the stored content, then requests a fresh import. account is a copy, so it stays valid
// while the clearing is awaited.
QCoro::Task<void> ContentHealthCheckService::triggerRedownload(UserAccount account)
{
    try {
        // Must come before the clearing: without a playlist address the content would be deleted
        // with nothing to refill it.
        if (!account.credentials() || !account.credentials()->hasM3u()) {
            qCDebug(lcCatalogue) << "⚠️ No M3U URL available, cannot re-download";
            co_return;
        }
        const QString accountId = account.id();
        // Has to finish before the import starts, or the deletes could remove rows just imported.
        // clearUserContent handles its own exceptions, so the import is requested even if clearing
        // stopped early.
        co_await clearUserContent(accountId);
        startImport(accountId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error triggering re-download:" << errorText(e);
    }
}

QCoro::Task<void> ContentHealthCheckService::clearUserContent(QString accountId)
{
    static const char* const tables[] = {"premium_live_channels",  "premium_vod_content",
                                         "premium_series_content", "premium_series",
                                         "premium_seasons",        "premium_episodes"};
    try {
        // Tables are cleared one after another, each limited to this account by the user_id
        // filter. An exception ends the loop: tables already done stay empty and the later ones
        // keep their rows.
        for (const char* table : tables)
            co_await m_client.from(QString::fromLatin1(table))
                .remove()
                .eq(QStringLiteral("user_id"), accountId)
                .execute();
        qCDebug(lcCatalogue) << "✅ Content cleared";
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error clearing content:" << errorText(e);
    }
}

// Awaitable form of startImport: it completes when the server has answered the request, not when
// the import is done.
QCoro::Task<void> ContentHealthCheckService::importContentInBackground(QString accountId)
{
    co_await requestImport(&m_client, &m_api, std::move(accountId));
}

// Works only on its parameters and touches no member, which lets it outlive the service. The
// QPointer turns null if the client is destroyed; api is a plain pointer with no such check, so
// the REST client must still exist when the request is made.
QCoro::Task<void> ContentHealthCheckService::requestImport(QPointer<HostedBackendClient> client,
                                                           const RestApiClient* api, QString accountId)
{
    try {
        if (!client || !client->auth().currentSession()) {
            qCWarning(lcCatalogue) << "❌ No active session, cannot trigger import";
            co_return;
        }
        // Encoding turns a slash in the id into %2F, so the id stays one path segment.
        const QString path = QStringLiteral("/api/playlists/background-sync/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(accountId));
        const Result<RestReply> reply = co_await api->post(path, std::nullopt, std::chrono::seconds(30));
        if (!reply) {
            qCWarning(lcCatalogue).noquote()
                << "❌ Background import request failed:" << reply.error().message();
            co_return;
        }
        // Either status means the server took the request; whether the import later succeeds is
        // not followed here. Other statuses are logged with the body and not retried.
        if (reply->status == 200 || reply->status == 202)
            qCDebug(lcCatalogue).noquote()
                << "✅ Background import accepted:" << QString::fromUtf8(reply->body);
        else
            qCWarning(lcCatalogue).noquote()
                << "❌ Background import refused:" << reply->status << QString::fromUtf8(reply->body);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Background import request failed:" << errorText(e);
    }
}

}  // namespace zuvelo
