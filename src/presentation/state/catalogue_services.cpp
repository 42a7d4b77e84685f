#include "presentation/state/catalogue_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"

#include <QJsonValue>

namespace zuvelo {

QCoro::Task<std::optional<UserAccount>> CallbackAccountSource::getCurrentUserAccount()
{
    std::optional<UserAccount> account;
    try {
        account = co_await m_account();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Could not read the account:" << errorText(e);
    }
    co_return account;
}

WatchHistory watchHistoryFromRow(const QJsonObject& row, const Clock& clock)
{
    const QJsonValue id = row.value(QLatin1StringView("channel_id"));
    if (!id.isString())
        throw JsonReadError(QStringLiteral("a watch-history row has no channel_id"));
    const auto optionalText = [&row](const char* key) -> std::optional<QString> {
        const QJsonValue value = row.value(QLatin1StringView(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    QDateTime lastWatched;
    QJsonValue time = row.value(QLatin1StringView("last_watched"));
    if (!time.isString())
        time = row.value(QLatin1StringView("created_at"));
    if (time.isString()) {
        const auto parsed = parseIsoDateTime(time.toString());
        if (!parsed)
            throw JsonReadError(QStringLiteral("a watch-history row has a time that is not ISO-8601"));
        lastWatched = *parsed;
    } else {
        lastWatched = localNow(clock);
    }
    const auto seconds = [&row](const char* key) {
        const QJsonValue value = row.value(QLatin1StringView(key));
        return value.isDouble() ? int(value.toDouble()) : 0;
    };
    return WatchHistory(id.toString(), optionalText("channel_name").value_or(QString()),
                        optionalText("channel_logo"), optionalText("channel_group"), lastWatched,
                        seconds("watch_duration"), seconds("total_duration"));
}

}  // namespace zuvelo
