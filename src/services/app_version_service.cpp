/*
 * Compares the installed build number with a server row and reports a required update, an optional
 * one or nothing. checkVersion parses the build, awaits the row from the injected reader and
 * passes both to decide; a std::exception on the way is logged and becomes an empty result. The
 * column helpers throw on a malformed row, so such a row ends the check instead of steering it.
 * updateAddress is a separate, later step that picks the link for a result.
 */
#include "services/app_version_service.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"

#include <QUrl>

#include <stdexcept>

namespace zuvelo {
namespace {

// Treats an absent key and a JSON null alike, so the type checks in the callers work on a real
// value.
QJsonValue required(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        throw std::runtime_error(std::string("missing column ") + key);
    return value;
}

QString requiredText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = required(row, key);
    if (!value.isString())
        throw std::runtime_error(std::string("column is not text: ") + key);
    return value.toString();
}

int requiredInt(const QJsonObject& row, const char* key)
{
    const QJsonValue value = required(row, key);
    const double number = value.toDouble();
    if (!value.isDouble() || number != double(qint64(number)))
        throw std::runtime_error(std::string("column is not an integer: ") + key);
    return int(number);
}

// A gap is accepted here, but a value of another type still throws. An empty string counts as
// present.
std::optional<QString> optionalText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error(std::string("column is not text: ") + key);
    return value.toString();
}

}  // namespace

AppVersionService::AppVersionService(RowReader reader, Installed installed, QString platform)
    : m_reader(std::move(reader)),
      m_installed(std::move(installed)),
      m_platform(std::move(platform))
{}

AppVersionService::Installed AppVersionService::installedFromSettings()
{
    return {QString::fromUtf8(settings::kAppVersion), QString::fromUtf8(settings::kBuildNumber)};
}

QString AppVersionService::platformFromSettings()
{
    return QString::fromUtf8(settings::kVersionPlatform);
}

// Only build numbers are compared; the version names just travel along in the result. With minimum
// 10 and latest 20, build 9 must update, build 15 may update, or must if force_update is set, and
// build 20 gets nothing. The minimum is tested first, so it applies whatever the flag or the
// latest build says. All columns are read before any comparison, so a malformed row throws even
// for a current build.
std::optional<VersionCheckResult> AppVersionService::decide(const Installed& installed, int build,
                                                            const QJsonObject& row)
{
    const QString minVersion = requiredText(row, "min_version");
    const int minBuild = requiredInt(row, "min_build_number");
    const QString latestVersion = requiredText(row, "latest_version");
    const int latestBuild = requiredInt(row, "latest_build_number");
    const QJsonValue force = row.value(QLatin1StringView("force_update"));
    if (!force.isUndefined() && !force.isNull() && !force.isBool())
        throw std::runtime_error("column is not a flag: force_update");
    const bool forceUpdate = force.toBool(false);
    const auto message = optionalText(row, "update_message");
    const auto downloadUrl = optionalText(row, "download_url");

    qCDebug(lcApp) << "📋 Server requirements:";
    qCDebug(lcApp).noquote() << "   Min version:" << minVersion << QStringLiteral("(build %1)").arg(minBuild);
    qCDebug(lcApp).noquote() << "   Latest version:" << latestVersion
                             << QStringLiteral("(build %1)").arg(latestBuild);
    qCDebug(lcApp).noquote() << "   Force update:" << (forceUpdate ? "true" : "false");

    // The default text stands in only for an absent or null message; an empty one from the row is
    // kept.
    auto result = [&](bool isRequired, const char* defaultMessage) {
        return VersionCheckResult{isRequired, installed.versionName, latestVersion,
                                  message.value_or(QString::fromUtf8(defaultMessage)), downloadUrl};
    };
    if (build < minBuild) {
        qCDebug(lcApp) << "❌ App version too old - mandatory update required";
        return result(true, "This version is no longer supported. Please update to continue using the app.");
    }
    if (forceUpdate && build < latestBuild) {
        qCDebug(lcApp) << "⚠️ Force update enabled - update required";
        return result(true, "A critical update is available. Please update to continue.");
    }
    if (build >= latestBuild) {
        qCDebug(lcApp) << "✅ App version is up to date";
        return std::nullopt;
    }
    qCDebug(lcApp) << "ℹ️ Optional update available";
    return result(false, "A new version is available with improvements and bug fixes.");
}

QCoro::Task<std::optional<VersionCheckResult>> AppVersionService::checkVersion()
{
    try {
        bool ok = false;
        const int build = m_installed.buildNumber.toInt(&ok, 10);
        // A build such as "1.4" or an empty one stops here, before the reader is asked.
        if (!ok)
            throw std::runtime_error("build number is not a number: " +
                                     m_installed.buildNumber.toStdString());
        qCDebug(lcApp).noquote() << "📱 Current app version:" << m_installed.versionName
                                 << QStringLiteral("(build %1)").arg(build);
        // Members are used again after this suspension, so the service must outlive the task.
        const auto row = co_await m_reader(m_platform);
        if (!row) {
            qCDebug(lcApp) << "⚠️ No version info found in database, allowing app to run";
            co_return std::nullopt;
        }
        co_return decide(m_installed, build, *row);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "❌ Error checking version:" << e.what();
        co_return std::nullopt;
    }
}

std::optional<QString> AppVersionService::updateAddress(const VersionCheckResult& result,
                                                        const QString& storeListing)
{
    // An empty download address falls back to the store listing, but a non-empty one that fails
    // the check below does not: the result is then none. The listing has to pass the same check.
    const QString address =
        result.downloadUrl && !result.downloadUrl->isEmpty() ? *result.downloadUrl : storeListing;
    const QUrl url(address, QUrl::StrictMode);
    // The row comes from the network: never hand a file:, javascript: or custom-scheme link to
    // the desktop's opener.
    if (!url.isValid() || url.scheme() != QLatin1StringView("https") || url.host().isEmpty())
        return std::nullopt;
    return address;
}

}  // namespace zuvelo
