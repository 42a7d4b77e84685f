/*
 * Reads and writes a user's watch positions and favourites in the hosted database and reads the
 * guest catalogue, each operation being one awaited request on the shared client. Writes fill a
 * JSON object by hand, with missing values as explicit nulls. Favourite and guest rows are mapped
 * through small typed readers that raise JsonReadError, so that a bad row can be dropped and the
 * rest kept, while watch-history rows go back to the caller unmapped. Failures leave in two ways:
 * saving a position, reading the history and reading the catalogue log them and answer with an
 * empty result, the other requests log and rethrow.
 */
#include "data/repositories/supabase_content_repository.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"

#include <QJsonArray>
#include <QTimeZone>

namespace zuvelo {

namespace {

const QString kWatchHistory = QStringLiteral("watch_history");
const QString kFavorites = QStringLiteral("favorites");
// The conflict key of both upserts: a write that matches an existing row in these two columns
// meets that row instead of adding a second one. The text has to name the same columns as the
// tables' unique key.
const QString kUserItemKey = QStringLiteral("user_id,channel_id");

// Keeps the column in the request as a JSON null when there is no text, rather than leaving the
// key out.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Absent, null and non-text values all raise, since isString() is false for each of them. An empty
// text passes.
QString requiredText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (!value.isString())
        throw JsonReadError(QStringLiteral("a row has no text %1").arg(QLatin1StringView(key)));
    return value.toString();
}

// Absent and null are none; any other kind than a text is a malformed row.
std::optional<QString> optionalText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw JsonReadError(QStringLiteral("%1 is not a text").arg(QLatin1StringView(key)));
    return value.toString();
}

// Same rule as optionalText, for numbers: absent or null is none, and a number sent as a text such
// as "7.5" raises instead of being converted.
std::optional<double> optionalNumber(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw JsonReadError(QStringLiteral("%1 is not a number").arg(QLatin1StringView(key)));
    return value.toDouble();
}

// JSON has one number type, so wholeness is tested by a round trip through qint64: 603.0 becomes
// 603 and compares equal, so 603 is returned, while 7.5 becomes 7, differs from 7.5 and raises.
std::optional<int> optionalInteger(const QJsonObject& row, const char* key)
{
    const std::optional<double> number = optionalNumber(row, key);
    if (!number)
        return std::nullopt;
    if (*number != double(qint64(*number)))
        throw JsonReadError(QStringLiteral("%1 is not a whole number").arg(QLatin1StringView(key)));
    return int(*number);
}

}  // namespace

SupabaseContentRepository::SupabaseContentRepository(HostedBackendClient& client) : m_client(client) {}

// None means that nobody is signed in. The calls below do not consult this; they work on the user
// id they are given.
std::optional<QString> SupabaseContentRepository::signedInUserId() const
{
    const auto user = m_client.auth().currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Watch history

QCoro::Task<std::optional<QDateTime>> SupabaseContentRepository::updateWatchPosition(WatchPositionRow row)
{
    // A clock set through setClock may answer in any zone, so its time is converted: 14:00 at
    // +02:00 is written as 12:00 UTC. The row parameter is taken by value because it has to
    // outlive the suspension at the request below.
    const QDateTime now = m_now ? m_now().toUTC() : QDateTime::currentDateTimeUtc();
    // The keys are the table's column names. The two columns that this method has no value for,
    // profile_id and quality, are sent as nulls.
    const QJsonObject values{
        {"user_id", row.userId},
        {"profile_id", QJsonValue::Null},
        {"channel_id", row.channelId},
        {"channel_name", row.channelName},
        {"channel_logo", textOrNull(row.channelLogo)},
        {"channel_group", textOrNull(row.channelGroup)},
        {"watch_duration", row.watchDuration},
        {"total_duration", row.totalDuration},
        {"quality", QJsonValue::Null},
        {"last_watched", isoDateTimeText(now)},
    };
    // Stays none when the request fails, which is how the caller can tell a lost save from a
    // stored one without an exception.
    std::optional<QDateTime> stamped;
    try {
        // One request: no look-up that two devices could both answer "none" to. The service
        // replaces last_watched with its own time, which comes back.
        const QJsonObject stored = co_await m_client.from(kWatchHistory)
                                       .upsert(values, kUserItemKey)
                                       .select(QStringLiteral("last_watched"))
                                       .single();
        // The time is taken from the returned row and not from `now`, because the service's own
        // stamp is the one that later reads will show.
        stamped = parseIsoDateTime(stored.value(QLatin1StringView("last_watched")).toString());
        qCDebug(lcStorage).noquote() << "✅ Saved watch position in Supabase:" << row.channelName
                                     << row.watchDuration << "/" << row.totalDuration;
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to update watch position in Supabase:" << errorText(e);
    }
    co_return stamped;
}

QCoro::Task<QList<QJsonObject>> SupabaseContentRepository::getWatchHistory(QString userId)
{
    // Declared outside the try so that the failure path can empty it and still return it.
    QList<QJsonObject> rows;
    try {
        // The second order settles ties between rows with the same last_watched, and the limit is
        // applied by the service, so no more than kWatchHistoryLimit rows are asked for.
        const HostedResult result = co_await m_client.from(kWatchHistory)
                                        .select()
                                        .eq(QStringLiteral("user_id"), userId)
                                        .order(QStringLiteral("last_watched"))
                                        .order(QStringLiteral("created_at"))
                                        .limit(kWatchHistoryLimit)
                                        .execute();
        // An entry that is not an object is passed over without a log line. The fields inside an
        // object are not checked here; that is left to the reader of the row.
        for (const QJsonValue& row : result.rows) {
            if (row.isObject())
                rows.append(row.toObject());
        }
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to fetch watch history from Supabase:" << errorText(e);
        // Makes the answer all or nothing: a caller gets the complete list or an empty one, not
        // the part read before a failure.
        rows.clear();
    }
    co_return rows;
}

// Both filters are needed: without the channel filter the request would cover the user's whole
// history, which is what clearWatchHistory asks for.
QCoro::Task<void> SupabaseContentRepository::deleteWatchHistoryEntry(QString channelId, QString userId)
{
    try {
        co_await m_client.from(kWatchHistory)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .eq(QStringLiteral("channel_id"), channelId)
            .execute();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to delete watch history entry:" << errorText(e);
        // Rethrown, unlike in updateWatchPosition, so that the caller does not show an entry as
        // gone when the request failed.
        throw;
    }
}

// The user filter alone selects the rows, so every channel of this user is covered and no other
// user's rows are.
QCoro::Task<void> SupabaseContentRepository::clearWatchHistory(QString userId)
{
    try {
        co_await m_client.from(kWatchHistory).remove().eq(QStringLiteral("user_id"), userId).execute();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to clear watch history:" << errorText(e);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Favourites

Channel SupabaseContentRepository::favoriteFromRow(const QJsonObject& row)
{
    // Only the id, name and logo come from the row. The other fields, the stream address among
    // them, keep the defaults of ChannelFields, so a caller that wants to play the channel has to
    // get its address elsewhere.
    ChannelFields fields;
    fields.id = requiredText(row, "channel_id");
    fields.name = requiredText(row, "channel_name");
    fields.logo = optionalText(row, "channel_logo");
    // Set without looking at the row: being in the favourites table is what makes the channel a
    // favourite.
    fields.isFavorite = true;
    return Channel(fields);
}

QCoro::Task<QList<Channel>> SupabaseContentRepository::getFavorites(QString userId)
{
    QList<Channel> favorites;
    try {
        const HostedResult result = co_await m_client.from(kFavorites)
                                        .select()
                                        .eq(QStringLiteral("user_id"), userId)
                                        .order(QStringLiteral("created_at"))
                                        .execute();
        // The inner try limits a mapping failure to its own row, while the outer one handles a
        // failed request. An entry that is not an object turns into an empty object here, fails on
        // channel_id and is skipped like other malformed rows.
        for (const QJsonValue& row : result.rows) {
            try {
                favorites.append(favoriteFromRow(row.toObject()));
            } catch (const JsonReadError& e) {
                // One bad row must not hide the user's other favourites.
                qCWarning(lcStorage).noquote() << "⚠️ Skipped a malformed favourite row:" << errorText(e);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to get favorites:" << errorText(e);
        throw;
    }
    co_return favorites;
}

QCoro::Task<void> SupabaseContentRepository::addToFavorites(QString channelId, QString channelName,
                                                            QString userId)
{
    // The logo is not among the parameters, so a new favourite is stored with a null logo, and
    // favoriteFromRow later reads that null as none.
    const QJsonObject row{
        {"user_id", userId},           {"profile_id", QJsonValue::Null},   {"channel_id", channelId},
        {"channel_name", channelName}, {"channel_logo", QJsonValue::Null},
    };
    try {
        // An existing row stays as it is (its first name and time).
        co_await m_client.from(kFavorites).upsert(row, kUserItemKey, true).execute();
        // Reached for a new row and for one that was there already, so the message does not prove
        // that a row was added.
        qCDebug(lcStorage).noquote() << "✅ Added to favorites:" << channelName;
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to add to favorites:" << errorText(e);
        throw;
    }
}

QCoro::Task<void> SupabaseContentRepository::removeFromFavorites(QString channelId, QString userId)
{
    try {
        // Filters on the same two columns that form the upsert key, so it addresses the single row
        // that addToFavorites keeps for this user and channel.
        co_await m_client.from(kFavorites)
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .eq(QStringLiteral("channel_id"), channelId)
            .execute();
        qCDebug(lcStorage).noquote() << "✅ Removed from favorites:" << channelId;
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to remove from favorites:" << errorText(e);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Guest catalogue

Channel SupabaseContentRepository::guestChannelFromRow(const QJsonObject& row)
{
    // The guest table has column names of its own (id, title, stream_url), so this mapping cannot
    // share code with favoriteFromRow. Here the stream address is required: a guest row without
    // one raises.
    ChannelFields fields;
    fields.id = requiredText(row, "id");
    fields.name = requiredText(row, "title");
    fields.url = requiredText(row, "stream_url");
    fields.logo = optionalText(row, "logo_url");
    fields.group = optionalText(row, "category");
    // An absent or unknown type does not raise; contentType then keeps its default. The comparison
    // is case-sensitive, so "VOD" counts as unknown.
    const std::optional<QString> type = optionalText(row, "content_type");
    if (type == QLatin1String("live"))
        fields.contentType = ContentType::live;
    else if (type == QLatin1String("vod"))
        fields.contentType = ContentType::vod;
    // The tmdb columns may be absent or null, but a value of the wrong kind in one of them, such
    // as a rating sent as a text, rejects the whole row.
    fields.tmdbId = optionalInteger(row, "tmdb_id");
    fields.tmdbPosterPath = optionalText(row, "tmdb_poster_path");
    fields.tmdbBackdropPath = optionalText(row, "tmdb_backdrop_path");
    fields.tmdbOverview = optionalText(row, "tmdb_overview");
    fields.tmdbRating = optionalNumber(row, "tmdb_rating");
    fields.tmdbVoteCount = optionalInteger(row, "tmdb_vote_count");
    return Channel(fields);
}

QCoro::Task<QMap<QString, QList<Channel>>> SupabaseContentRepository::getPublicContent()
{
    QList<Channel> live;
    QList<Channel> movies;
    try {
        const HostedResult result = co_await m_client.from(QStringLiteral("guest_content"))
                                        .select()
                                        .eq(QStringLiteral("is_active"), true)
                                        .order(QStringLiteral("category"))
                                        .execute();
        if (result.rows.isEmpty())
            qCDebug(lcStorage) << "⚠️ No guest content found in database";
        // Rows keep the order of the reply within each list, so both lists stay sorted by
        // category. A row typed "live" goes to live and one typed "vod" to movies.
        for (const QJsonValue& value : result.rows) {
            const QJsonObject row = value.toObject();
            try {
                const Channel item = guestChannelFromRow(row);
                if (item.contentType() == ContentType::live)
                    live.append(item);
                else if (item.contentType() == ContentType::vod)
                    movies.append(item);
            } catch (const JsonReadError& e) {
                // One bad row must not empty the guest catalogue.
                qCWarning(lcStorage).noquote() << "⚠️ Skipped a malformed guest row:" << errorText(e);
            }
        }
        qCDebug(lcStorage) << "✅ Guest content:" << live.size() << "channels," << movies.size() << "movies";
    } catch (const HostedError& e) {
        // This branch exists for the extra code and details in the log; the answer is the same as
        // in the general branch below.
        qCWarning(lcStorage).noquote() << "❌ Supabase error fetching guest content:" << e.message();
        qCWarning(lcStorage).noquote() << "   Code:" << e.code() << ", Details:" << e.details();
        live.clear();
        movies.clear();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "❌ Failed to fetch guest content:" << errorText(e);
        live.clear();
        movies.clear();
    }
    // Both keys are inserted even when their lists are empty, so a reader finds "channels" and
    // "movies" after a failure too.
    QMap<QString, QList<Channel>> content;
    content.insert(QStringLiteral("channels"), live);
    content.insert(QStringLiteral("movies"), movies);
    co_return content;
}

}  // namespace zuvelo
