/*
 * Converts watch-history entries to and from JSON in two separate shapes. The model class handles
 * the local form with camelCase keys; its reading, writing and text order share one set of key
 * constants. The free function reads a hosted row with snake_case columns and is more forgiving:
 * apart from a missing id or an unparsable time, it substitutes a default for what it cannot use.
 */
#include "data/models/watch_history_model.h"

#include "core/error/exceptions.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/json_fields.h"
#include "core/utils/json_text_writer.h"

namespace zuvelo {

namespace {

using L = QLatin1StringView;
const L kChannelId("channelId");
const L kChannelName("channelName");
const L kChannelLogo("channelLogo");
const L kChannelGroup("channelGroup");
const L kLastWatched("lastWatched");
const L kWatchDuration("watchDuration");
const L kTotalDuration("totalDuration");

}  // namespace

WatchHistoryModel WatchHistoryModel::fromJson(const QJsonObject& json)
{
    return WatchHistoryModel(json::requireString(json, kChannelId), json::requireString(json, kChannelName),
                             json::optString(json, kChannelLogo), json::optString(json, kChannelGroup),
                             json::requireDateTime(json, kLastWatched),
                             json::requireInt(json, kWatchDuration),
                             json::optInt(json, kTotalDuration).value_or(0));
}

QJsonObject WatchHistoryModel::toJson() const
{
    return QJsonObject{
        {kChannelId, channelId()},
        {kChannelName, channelName()},
        {kChannelLogo, json::orNull(channelLogo())},
        {kChannelGroup, json::orNull(channelGroup())},
        {kLastWatched, json::dateTimeValue(lastWatched())},
        {kWatchDuration, watchDuration()},
        {kTotalDuration, totalDuration()},
    };
}

QByteArray WatchHistoryModel::toJsonText() const
{
    // QJsonObject keeps its keys sorted rather than in insertion order, so the wanted order has to
    // be passed along. A key added to toJson needs a matching entry in jsonKeys.
    return json::orderedText(toJson(), jsonKeys());
}

const QList<QLatin1StringView>& WatchHistoryModel::jsonKeys()
{
    // Built once on first use and kept for the rest of the process, so the returned reference
    // stays valid.
    static const QList<QLatin1StringView> keys{kChannelId,   kChannelName,   kChannelLogo,  kChannelGroup,
                                               kLastWatched, kWatchDuration, kTotalDuration};
    return keys;
}

WatchHistory watchHistoryFromRow(const QJsonObject& row, const Clock& clock)
{
    const QJsonValue id = row.value(QLatin1StringView("channel_id"));
    if (!id.isString())
        throw JsonReadError(QStringLiteral("a watch-history row has no channel_id"));
    // A column of another type is treated like a missing one.
    const auto optionalText = [&row](const char* key) -> std::optional<QString> {
        const QJsonValue value = row.value(QLatin1StringView(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    QDateTime lastWatched;
    QJsonValue time = row.value(QLatin1StringView("last_watched"));
    // The second column is tried only when last_watched is not a text; a last_watched text that
    // cannot be parsed fails the row instead of falling back.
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
    // Fractions are cut toward zero, so 90.7 gives 90; a missing or non-numeric value gives 0.
    const auto seconds = [&row](const char* key) {
        const QJsonValue value = row.value(QLatin1StringView(key));
        return value.isDouble() ? int(value.toDouble()) : 0;
    };
    return WatchHistory(id.toString(), optionalText("channel_name").value_or(QString()),
                        optionalText("channel_logo"), optionalText("channel_group"), lastWatched,
                        seconds("watch_duration"), seconds("total_duration"));
}

}  // namespace zuvelo
