#include "data/models/watch_history_model.h"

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
    return json::orderedText(toJson(), jsonKeys());
}

const QList<QLatin1StringView>& WatchHistoryModel::jsonKeys()
{
    static const QList<QLatin1StringView> keys{kChannelId,   kChannelName,   kChannelLogo,  kChannelGroup,
                                               kLastWatched, kWatchDuration, kTotalDuration};
    return keys;
}

}  // namespace zuvelo
