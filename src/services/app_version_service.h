#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zuvelo {

struct VersionCheckResult {
    bool isRequired = false;
    QString currentVersion;
    QString latestVersion;
    QString updateMessage;
    std::optional<QString> downloadUrl;
};

// Asks the newest "app_versions" row for this platform whether the installed build must or may
// be updated. Never fails: any problem means "nothing to show", so the app always starts.
class AppVersionService {
public:
    // Reads the newest row of "app_versions" for a platform (none when there is none); throws on
    // failure.
    using RowReader = std::function<QCoro::Task<std::optional<QJsonObject>>(QString platform)>;

    struct Installed {
        QString versionName;
        QString buildNumber;  // as the package reports it; parsed as a decimal integer
    };

    AppVersionService(RowReader reader, Installed installed, QString platform);
    // The installed build and platform from the build-time settings.
    static Installed installedFromSettings();
    static QString platformFromSettings();

    QCoro::Task<std::optional<VersionCheckResult>> checkVersion();

    // The decision for one row; throws when a required column is missing or of the wrong kind.
    static std::optional<VersionCheckResult> decide(const Installed& installed, int build,
                                                    const QJsonObject& row);

    // The address "Update Now" opens: the row's, else the store listing. Only https addresses
    // are opened; anything else gives none.
    static std::optional<QString> updateAddress(const VersionCheckResult& result,
                                                const QString& storeListing);

private:
    RowReader m_reader;
    Installed m_installed;
    QString m_platform;
};

}  // namespace zuvelo
