/*
 * Turns playlist channels into series rows with seasons and episodes in the hosted tables, then
 * clears rows left by earlier imports. Channels are filtered and grouped on a pool thread, series
 * sharing a key are merged, cached metadata is fetched in bulk, and the series are written in
 * batches. One timestamp taken at the start goes into each written row and later serves as the
 * cut-off for removal, so removal has to follow the writes. A series that fails is only counted,
 * but one failure is enough to skip the removal; errors outside a single series write end the
 * import.
 */
#include "data/services/hosted/series_importer_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/series_key.h"
#include "data/services/common/worker_task.h"
#include "data/services/hosted/series_table_writer.h"
#include "domain/grouping/series_grouping_util.h"
#include "platform/hosted/hosted_backend_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace zuvelo {

namespace {

// An absent text becomes JSON null, while a present but empty one stays a string.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// A rating or other number of a cache row: numbers as they are, numeric texts read, anything
// else null.
QJsonValue numberOrNull(const QJsonValue& value)
{
    if (value.isDouble())
        return value;
    // " 7.5 " is trimmed and read as 7.5; an empty text or "n/a" leaves ok false and falls through
    // to null.
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return QJsonValue();
}

// The metadata column when the row has a value there, else the fallback.
QJsonValue fromMetadata(const QJsonObject& metadata, const char* column, const QJsonValue& fallback)
{
    // A missing key reads as undefined and a stored null as null, and both take the fallback. An
    // empty text or a 0 counts as a value and wins. With an empty metadata object, as for a series
    // without a cache row, each column takes its fallback.
    const QJsonValue value = metadata.value(QLatin1StringView(column));
    return value.isUndefined() || value.isNull() ? fallback : value;
}

// Leaves one season per number, in ascending order. Where two share a number, the earlier one in
// the input supplies the poster and wins on equal episode numbers: season 1 with episodes 1, 2
// followed by season 1 with 2, 3 gives 1, 2, 3, with episode 2 from the first.
QList<Season> mergedSeasons(QList<Season> seasons)
{
    // Brings equal numbers next to each other, which the comparison with the last merged season
    // below depends on. The sort must be stable, or the earlier season would no longer be sure to
    // win.
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const Season& a, const Season& b) { return a.seasonNumber() < b.seasonNumber(); });
    QList<Season> merged;
    for (const Season& season : seasons) {
        // The first season of a number is taken as it is; its episodes are sorted only if another
        // season with that number follows.
        if (merged.isEmpty() || merged.constLast().seasonNumber() != season.seasonNumber()) {
            merged.append(season);
            continue;
        }
        QList<Episode> episodes = merged.constLast().episodes();
        for (const Episode& episode : season.episodes()) {
            // The search covers episodes appended in this same loop too, so a number repeated
            // within the later season is also added once.
            const bool taken = std::any_of(episodes.cbegin(), episodes.cend(), [&episode](const Episode& e) {
                return e.episodeNumber() == episode.episodeNumber();
            });
            if (!taken)
                episodes.append(episode);
        }
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode& a, const Episode& b) {
            return a.episodeNumber() < b.episodeNumber();
        });
        merged.last() = Season(season.seasonNumber(), std::move(episodes), merged.constLast().posterUrl());
    }
    return merged;
}

}  // namespace

SeriesImporterService::SeriesImporterService(HostedBackendClient& client) : m_client(client) {}

// One hit is enough: the content type, then the group name, then an episode pattern in the channel
// name. The cheap tests come first because this runs for each channel of a playlist.
bool SeriesImporterService::isSeriesLike(const Channel& channel)
{
    if (channel.contentType() == ContentType::series)
        return true;
    // A channel without a group gives an empty text, which matches neither word, so its name
    // decides. Lowercasing lets "TV Shows" and "SERIES" match.
    const QString group = channel.group().value_or(QString()).toLower();
    if (group.contains(QLatin1StringView("series")) || group.contains(QLatin1StringView("shows")))
        return true;
    // Static, so the patterns are built on the first call that gets this far and reused
    // afterwards. This one finds "s01e02" anywhere in the name.
    static const QRegularExpression code(QStringLiteral("S\\d+E\\d+"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Finds forms such as "2x05"; without the case option, "2X05" does not match.
    static const QRegularExpression cross(QStringLiteral("\\d+x\\d+"));
    static const QRegularExpression words(QStringLiteral("Season\\s+\\d+|Episode\\s+\\d+"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString name = channel.name();
    return code.match(name).hasMatch() || cross.match(name).hasMatch() || words.match(name).hasMatch();
}

// Joins series whose titles give the same key, keeping the order of first appearance. Only the
// seasons are changed on the first entry. importSeries needs the result free of repeated keys,
// since series of one batch are written concurrently.
QList<Series> SeriesImporterService::mergeByKey(const QList<Series>& series)
{
    QList<Series> merged;
    // Maps a key to its position in merged; a position stays valid when append reallocates the
    // list, which a pointer would not.
    QHash<QString, qsizetype> slotOfKey;
    for (const Series& one : series) {
        const QString key = seriesKey(one.title());
        const auto slot = slotOfKey.constFind(key);
        if (slot == slotOfKey.cend()) {
            slotOfKey.insert(key, merged.size());
            merged.append(one);
            continue;
        }
        // The first entry's seasons go in front, so mergedSeasons prefers their episodes and
        // posters.
        QList<Season> seasons = merged[slot.value()].seasons();
        seasons.append(one.seasons());
        Series::Changes changes;
        changes.seasons = mergedSeasons(std::move(seasons));
        merged[slot.value()] = merged[slot.value()].copyWith(changes);
    }
    return merged;
}

// Answers cache rows by normalized title; keys without a row are simply absent. A failure in one
// request discards what earlier requests found and returns an empty hash, so the import goes on
// with the playlist's own data.
QCoro::Task<QHash<QString, QJsonObject>> SeriesImporterService::bulkFetchTmdbMetadata(QStringList keys)
{
    QHash<QString, QJsonObject> byKey;
    try {
        // Works on this coroutine's own copy: the caller's list, which it indexes in step with its
        // series, keeps its length.
        keys.removeDuplicates();
        // Splits the keys to bound the size of each request: with groups of 200, 450 keys would
        // take three requests of 200, 200 and 50.
        for (qsizetype from = 0; from < keys.size(); from += SeriesTableWriter::kIdsPerRequest) {
            QVariantList group;
            for (qsizetype i = from; i < std::min(keys.size(), from + SeriesTableWriter::kIdsPerRequest); ++i)
                group.append(keys[i]);
            const HostedResult rows = co_await m_client.from(QStringLiteral("tmdb_cache"))
                                          .select()
                                          .eq(QStringLiteral("content_type"), QStringLiteral("series"))
                                          .in(QStringLiteral("title_normalized"), group)
                                          .execute();
            for (const QJsonValue& value : rows.rows) {
                const QJsonObject row = value.toObject();
                byKey.insert(row.value(QStringLiteral("title_normalized")).toString(), row);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Error bulk fetching TMDB data:" << errorText(e);
        co_return QHash<QString, QJsonObject>();
    }
    co_return byKey;
}

QCoro::Task<void> SeriesImporterService::importSeriesFromChannels(QList<Channel> channels, QString userId,
                                                                  Progress onProgress, bool removeOthers)
{
    qCDebug(lcCatalogue).noquote() << "📺 Series import for user" << userId << "from" << channels.size()
                                   << "items";
    // Grouping a large playlist takes longer than a frame: done on a pool thread.
    auto group = [channels = std::move(channels)]() mutable {
        QList<Channel> seriesLike;
        for (const Channel& channel : channels)
            if (isSeriesLike(channel))
                seriesLike.append(channel);
        // Lets go of the full channel list before grouping, so that this lambda holds only the
        // filtered one. It needs the lambda to be mutable.
        channels = {};
        return SeriesGroupingUtil::groupChannelsIntoSeries(seriesLike);
    };
    QList<Series> series;
    try {
        series = co_await runOnWorker(*QThreadPool::globalInstance(), std::move(group));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error during series import:" << errorText(e);
        throw;
    }
    // Outside the try block, because importSeries logs its own failures and they would otherwise
    // be logged twice.
    co_await importSeries(std::move(series), std::move(userId), std::move(onProgress), removeOthers);
}

QCoro::Task<void> SeriesImporterService::importSeries(QList<Series> grouped, QString userId,
                                                      Progress onProgress, bool removeOthers)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Every series row this import writes carries its start as created_at: rows older than that
    // are the earlier ones, and an import another device starts later keeps its own.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    try {
        const QList<Series> series = mergeByKey(grouped);
        grouped = {};
        if (series.isEmpty()) {
            qCDebug(lcCatalogue).noquote() << "⚠️ No series channels found to import";
            // A playlist without series: whatever the account holds is of another one.
            if (removeOthers)
                co_await removeSeriesOtherThan(userId, {}, stamp);
            co_return;
        }
        // keys[i] must belong to series[i]: importOne uses one index for both.
        QStringList keys;
        for (const Series& one : series)
            keys.append(seriesKey(one.title()));
        const QHash<QString, QJsonObject> metadata = co_await bulkFetchTmdbMetadata(keys);

        // The series of a batch are written side by side; their keys differ.
        const std::function<QCoro::Task<bool>(int)> importOne = [&](int i) {
            // Named: GCC 12 destroys a temporary argument of a coroutine call twice.
            const QJsonObject found = metadata.value(keys[i]);
            // Returns the task without awaiting it. found may go out of scope here because
            // importSingleSeries takes its parameters by value and its coroutine frame keeps the
            // copies.
            return importSingleSeries(series[i], found, userId, stamp);
        };
        const ImportCounts counts =
            co_await importInBatches(int(series.size()), kBatchSize, importOne, onProgress);
        const int imported = counts.imported;
        const int failed = counts.failed;
        // The log cuts the seconds to whole ones but computes the rate from the exact value: 50
        // series in 12.5 s show as 12 s and 4.0 series/s. A run below one millisecond gives 0,
        // hence the guard against dividing by it.
        const double seconds = double(elapsed.elapsed()) / 1000.0;
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("✅ Series import done in %1 s: %2 imported, %3 failed (%4 series/s)")
                   .arg(qint64(seconds))
                   .arg(imported)
                   .arg(failed)
                   .arg(seconds > 0 ? imported / seconds : double(imported), 0, 'f', 1);
        // After any failure nothing is removed, so the account keeps its earlier series. Otherwise
        // a row survives if its key is in this import, even when its created_at is older than the
        // stamp.
        if (removeOthers && failed == 0) {
            const QSet<QString> written(keys.cbegin(), keys.cend());
            co_await removeSeriesOtherThan(userId, written, stamp);
        } else if (removeOthers) {
            qCWarning(lcCatalogue).noquote() << "⚠️ Series import incomplete: earlier series are kept";
        }
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error during series import:" << errorText(e);
        throw;
    }
}

// Writes the series row, then its seasons and episodes, then the counts. An exception ends as
// false rather than leaving the coroutine, so the other series of the import carry on.
QCoro::Task<bool> SeriesImporterService::importSingleSeries(Series series, QJsonObject metadata,
                                                            QString userId, QString stamp)
{
    try {
        // The text is wrapped whole as a one-element array, not split: "A, B" becomes ["A, B"].
        const QJsonValue cast = series.cast() ? QJsonValue(QJsonArray{*series.cast()}) : QJsonValue();
        const QJsonValue genres = series.genre() ? QJsonValue(QJsonArray{*series.genre()}) : QJsonValue();
        // Cached metadata wins over the playlist's values where both exist. The stamp in
        // created_at keeps the row out of the later removal, which takes only strictly older ones.
        const QJsonObject row{
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("title"), series.title()},
            {QStringLiteral("series_key"), seriesKey(series.title())},
            {QStringLiteral("tmdb_id"), fromMetadata(metadata, "tmdb_id", QJsonValue())},
            {QStringLiteral("tmdb_poster_path"),
             fromMetadata(metadata, "tmdb_poster_path", textOrNull(series.posterUrl()))},
            {QStringLiteral("tmdb_backdrop_path"),
             fromMetadata(metadata, "tmdb_backdrop_path", textOrNull(series.backdropUrl()))},
            {QStringLiteral("tmdb_rating"), numberOrNull(metadata.value(QStringLiteral("tmdb_rating")))},
            {QStringLiteral("tmdb_vote_count"), fromMetadata(metadata, "tmdb_vote_count", QJsonValue())},
            {QStringLiteral("tmdb_popularity"),
             numberOrNull(metadata.value(QStringLiteral("tmdb_popularity")))},
            {QStringLiteral("tmdb_overview"),
             fromMetadata(metadata, "tmdb_overview", textOrNull(series.description()))},
            {QStringLiteral("release_year"), textOrNull(series.releaseYear())},
            {QStringLiteral("cast_json"), fromMetadata(metadata, "cast_json", cast)},
            {QStringLiteral("genres_json"), fromMetadata(metadata, "genres_json", genres)},
            {QStringLiteral("is_active"), true},
            {QStringLiteral("is_favorite"), series.isFavorite()},
            {QStringLiteral("created_at"), stamp},
        };
        // The same choice as for the poster column, used for episodes that have no thumbnail of
        // their own.
        const QJsonValue fallbackImage =
            fromMetadata(metadata, "tmdb_poster_path", textOrNull(series.posterUrl()));

        SeriesTableWriter writer(m_client);
        // Has to come first: the id it returns ties the seasons and the counts to this row.
        const QString seriesId = co_await writer.upsertSeries(row);
        QList<SeasonRows> seasons;
        for (const Season& season : series.seasons()) {
            SeasonRows rows{season.seasonNumber(), season.posterUrl(), {}};
            for (const Episode& episode : season.episodes()) {
                rows.episodes.append(QJsonObject{
                    {QStringLiteral("episode_number"), episode.episodeNumber()},
                    {QStringLiteral("title"), episode.title()},
                    {QStringLiteral("stream_url"), episode.url()},
                    {QStringLiteral("thumbnail"),
                     episode.thumbnail() ? QJsonValue(*episode.thumbnail()) : fallbackImage},
                    {QStringLiteral("description"), textOrNull(episode.description())},
                    {QStringLiteral("duration"), textOrNull(episode.duration())},
                    {QStringLiteral("release_date"), textOrNull(episode.releaseDate())},
                });
            }
            seasons.append(std::move(rows));
        }
        // Read before the next statement moves the list away.
        const int seasonCount = int(seasons.size());
        const int episodes = co_await writer.writeSeasons(seriesId, std::move(seasons), true);
        // Reached only when the seasons were written without an exception, so new counts are not
        // stored for a failed write.
        co_await writer.writeCounts(seriesId, seasonCount, episodes);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "❌ Failed to import series" << ('"' + series.title() + '"') << ":" << errorText(e);
        co_return false;
    }
    co_return true;
}

// Collects the ids of the user's rows older than the stamp whose key is not kept, and deletes them
// afterwards. Deleting between page reads would shift the offsets and make the next page skip
// rows. An empty kept set selects all older rows.
QCoro::Task<int> SeriesImporterService::removeSeriesOtherThan(QString userId, QSet<QString> kept,
                                                              QString stamp)
{
    QStringList stale;
    for (qint64 from = 0;; from += SeriesTableWriter::kPageRows) {
        // The fixed order by series_id keeps pages from overlapping. The range includes both ends,
        // hence the - 1: with pages of 1,000 rows, 0 to 999 and then 1,000 to 1,999.
        const HostedResult page = co_await m_client.from(QStringLiteral("series_metadata"))
                                      .select(QStringLiteral("series_id,series_key"))
                                      .eq(QStringLiteral("user_id"), userId)
                                      .lt(QStringLiteral("created_at"), stamp)
                                      .order(QStringLiteral("series_id"), true)
                                      .range(from, from + SeriesTableWriter::kPageRows - 1)
                                      .execute();
        for (const QJsonValue& value : page.rows) {
            const QJsonObject row = value.toObject();
            if (!kept.contains(row.value(QStringLiteral("series_key")).toString()))
                stale.append(row.value(QStringLiteral("series_id")).toString());
        }
        // A short page is the last one. When the total is an exact multiple of the page size, one
        // further, empty page ends the loop.
        if (page.rows.size() < SeriesTableWriter::kPageRows)
            break;
    }
    // Exactly the rows read here, all written before this import: a series another writer
    // adds meanwhile stays.
    for (qsizetype from = 0; from < stale.size(); from += SeriesTableWriter::kIdsPerRequest) {
        QVariantList group;
        for (qsizetype i = from; i < std::min(stale.size(), from + SeriesTableWriter::kIdsPerRequest); ++i)
            group.append(stale[i]);
        co_await m_client.from(QStringLiteral("series_metadata"))
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .in(QStringLiteral("series_id"), group)
            .execute();
    }
    if (!stale.isEmpty())
        qCDebug(lcCatalogue).noquote()
            << "🗑️ Removed" << stale.size() << "series of an earlier playlist";
    // Counts the ids sent for deletion, not rows the database reports as deleted.
    co_return int(stale.size());
}

// With nothing kept, takes every series of the user created strictly before the given time; a row
// created exactly then stays.
QCoro::Task<int> SeriesImporterService::removeSeriesBefore(QString userId, QString before)
{
    const int removed = co_await removeSeriesOtherThan(std::move(userId), {}, std::move(before));
    co_return removed;
}

// Has no time limit, unlike the removals above, so rows written by an import still running are
// deleted as well. Failures are logged and passed on to the caller.
QCoro::Task<void> SeriesImporterService::deleteUserSeries(QString userId)
{
    qCDebug(lcCatalogue).noquote() << "🗑️ Deleting all series for user:" << userId;
    try {
        co_await m_client.from(QStringLiteral("series_metadata"))
            .remove()
            .eq(QStringLiteral("user_id"), userId)
            .execute();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error deleting user series:" << errorText(e);
        throw;
    }
    qCDebug(lcCatalogue).noquote() << "✅ User series deleted";
}

}  // namespace zuvelo
