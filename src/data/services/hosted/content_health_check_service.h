#pragma once

#include "domain/entities/user_account.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zuvelo {

class HostedBackendClient;
class RestApiClient;

// The answer of the service's content check for a user ("/premium/check-content": `success`,
// `has_content`, `live_channels`, `vod_content`, ...), with `series_content` added: the number of
// the user's series rows (0 when that count fails). Raises "Failed to check content: " and the
// status on a status other than 200, and any transport failure.
QCoro::Task<QJsonObject> checkUserContent(const RestApiClient& api, HostedBackendClient& client,
                                          QString userId);

// Whether the user's hosted catalogue has no critical gap (also true when the check was skipped).
// `ran` is false when the check did not run (another run, nobody signed in, no account row), and
// `failed` marks a check that broke off, so a caller can tell neither from a healthy catalogue.
struct HealthCheckResult {
    bool isHealthy = true;
    QString message;
    bool ran = true;
    bool failed = false;
};

enum class IssueSeverity { warning, critical };
// "IssueSeverity." followed by the value's name.
QString toString(IssueSeverity severity);

struct HealthIssue {
    IssueSeverity severity;
    QString message;
};

// Checks whether the signed-in user's hosted catalogue is complete: the counts of live channels,
// movies and series, and the service's record of its last download and parse of the playlist;
// asks the service to import the playlist again where something is missing.
class ContentHealthCheckService {
    Q_DECLARE_TR_FUNCTIONS(ContentHealthCheckService)

public:
    using AccountReader = std::function<QCoro::Task<std::optional<UserAccount>>()>;

    static constexpr int kMinLiveChannels = 100;
    static constexpr int kMinMovies = 1'000;
    static constexpr int kMinSeries = 500;

    struct ContentStats {
        bool hasContent = false;
        qint64 liveChannels = 0;
        qint64 vodContent = 0;
        qint64 seriesContent = 0;
        QJsonObject response;
    };
    // `known` is false when the service keeps no record of a download: nothing can be said.
    struct DownloadStats {
        bool known = true;
        bool isComplete = true;
        qint64 expectedBytes = 0;
        qint64 downloadedBytes = 0;
        qint64 missingBytes = 0;
        double percentage = 100;
    };
    struct ParsingStats {
        bool isComplete = true;
        qint64 totalLines = 0;
        qint64 parsedItems = 0;
        qint64 expectedItems = 0;
        double percentage = 100;
    };

    // `readAccount` reads the signed-in user's account row (none without one).
    ContentHealthCheckService(HostedBackendClient& client, const RestApiClient& api,
                              AccountReader readAccount);

    // Never raises. One run at a time in the whole process: another run meanwhile answers
    // {true, "Check already in progress"}.
    QCoro::Task<HealthCheckResult> runHealthCheck();

    // The steps, for their callers and tests.
    QCoro::Task<ContentStats> checkDatabaseContent(QString accountId);
    QCoro::Task<DownloadStats> checkDownloadCompleteness(QString accountId);
    QCoro::Task<ParsingStats> checkParsingCompleteness(QString accountId);
    // Asks the service to download and parse the user's playlist again; not awaited by the run.
    // Never raises.
    QCoro::Task<void> importContentInBackground(QString accountId);

    static bool isRunning() { return s_isRunning; }

private:
    QCoro::Task<HealthCheckResult> run();
    void triggerSeriesImport(const QString& accountId);
    void triggerInitialImport(const UserAccount& account);
    QCoro::Task<void> triggerRedownload(UserAccount account);
    QCoro::Task<void> clearUserContent(QString accountId);
    void startImport(const QString& accountId);
    static QCoro::Task<void> requestImport(QPointer<HostedBackendClient> client, const RestApiClient* api,
                                           QString accountId);

    HostedBackendClient& m_client;
    const RestApiClient& m_api;
    AccountReader m_readAccount;
    // Process-wide: the settings screen builds a new service for each run, and two runs would
    // both clear and re-import.
    static inline bool s_isRunning = false;
};

}  // namespace zuvelo
