/*
 * Turns one series into ordered requests against three hosted tables, and runs many such imports
 * side by side. A caller gets a series id from upsertSeries, hands it to writeSeasons, and passes
 * the resulting count to writeCounts. Inside writeSeasons the ids of the existing episodes are
 * read before the new rows go in, and those the new rows did not take over are deleted at the end.
 * The requests of writeSeasons pass through withRetry, while the series row and the counts are
 * sent once. importInBatches touches no table; it only starts and counts the tasks it is given.
 */
#include "data/services/hosted/series_table_writer.h"

#include "core/logging/log.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"

#include <QCoro/QCoroTimer>

#include <QJsonArray>
#include <QSet>

#include <chrono>
#include <vector>

namespace zuvelo {

namespace {

const QString kSeries = QStringLiteral("series_metadata");
const QString kSeasons = QStringLiteral("series_seasons");
const QString kEpisodes = QStringLiteral("series_episodes");

// Cuts one request's worth of ids out of a longer list; the last slice may be shorter, so 450 ids
// in steps of 200 give 200, 200 and 50.
QVariantList variantsOf(const QStringList& texts, qsizetype from, qsizetype count)
{
    QVariantList values;
    for (qsizetype i = from; i < std::min(texts.size(), from + count); ++i)
        values.append(texts[i]);
    return values;
}

// An id column as text, whether the table answers it as text or as a number.
QString idText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Goes through qint64 because a double prints with six significant digits by default: 1234567
    // would become "1.23457e+06" and no longer match its row.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return {};
}

}  // namespace

QCoro::Task<ImportCounts> importInBatches(int total, int batchSize,
                                          std::function<QCoro::Task<bool>(int)> importOne,
                                          std::function<void(int, int)> onProgress)
{
    ImportCounts counts;
    // Rounds up, for the log line: 23 series in tens give (23 + 9) / 10 = 3 batches. batchSize
    // must be above zero.
    const int batches = (total + batchSize - 1) / batchSize;
    for (int start = 0; start < total; start += batchSize) {
        std::vector<QCoro::Task<bool>> running;
        // A QCoro task starts when it is created, so this loop sets the whole batch going;
        // awaiting here instead would run the series one after another.
        for (int i = start; i < std::min(total, start + batchSize); ++i)
            running.push_back(importOne(i));
        // Awaited in starting order, whichever ends first, so the next batch waits for the slowest
        // of this one. An exception from a task leaves the function, so importOne has to turn its
        // own errors into false if the rest is to go on.
        for (QCoro::Task<bool>& one : running) {
            if (co_await one)
                ++counts.imported;
            else
                ++counts.failed;
        }
        qCDebug(lcCatalogue).noquote() << QStringLiteral("📦 Batch %1/%2: %3/%4 series imported")
                                              .arg(start / batchSize + 1)
                                              .arg(batches)
                                              .arg(counts.imported)
                                              .arg(total);
        // Passes successes only: after a failure the last call stays below total.
        if (onProgress)
            onProgress(counts.imported, total);
    }
    co_return counts;
}

SeriesTableWriter::SeriesTableWriter(HostedBackendClient& client) : m_client(client) {}

QCoro::Task<HostedResult> SeriesTableWriter::withRetry(Call call, bool retryTimeouts)
{
    for (int attempt = 0;; ++attempt) {
        // C++ allows no co_await inside a catch block, so the handler only stores the delay and
        // the sleep comes after it.
        std::optional<std::chrono::milliseconds> wait;
        try {
            // Invoked afresh on each attempt, so whatever the call captures must still be valid
            // after the waits.
            HostedResult result = co_await call();
            co_return result;
        } catch (const HostedError& error) {
            if (!retryTimeouts || error.code() != QLatin1String("57014") || attempt >= kRetries)
                throw;
            wait = std::chrono::milliseconds(500 << attempt);  // 500, 1,000, 2,000 ms
        }
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("⏱️ Timeout detected, retry %1/%2 after %3ms delay")
                   .arg(attempt + 1)
                   .arg(kRetries)
                   .arg(wait->count());
        co_await QCoro::sleepFor(*wait);
    }
}

QCoro::Task<QString> SeriesTableWriter::upsertSeries(QJsonObject row)
{
    const QJsonObject written = co_await m_client.from(kSeries)
                                    .upsert(row, QStringLiteral("user_id,series_key"))
                                    .select(QStringLiteral("series_id"))
                                    .single();
    const QJsonValue id = written.value(QStringLiteral("series_id"));
    // Stricter than idText: a number, a null or an empty text raises, so a caller does not go on
    // with a blank series id.
    if (!id.isString() || id.toString().isEmpty())
        throw HostedError(HostedError::Kind::Database,
                          QStringLiteral("The series row came back without a text id"));
    co_return id.toString();
}

QCoro::Task<QStringList> SeriesTableWriter::episodeIdsOf(QStringList seasonIds, bool retryTimeouts)
{
    QStringList ids;
    for (qsizetype from = 0; from < seasonIds.size(); from += kIdsPerRequest) {
        const QVariantList group = variantsOf(seasonIds, from, kIdsPerRequest);
        // Paged until a short page, past the service's cap on rows per answer.
        for (qint64 offset = 0;; offset += kPageRows) {
            HostedBackendClient* client = &m_client;
            // Named: GCC 12 destroys a temporary argument of a coroutine call twice.
            const Call read = [client, group, offset]() {
                // The order gives the offsets a meaning; without it, pages of one query could
                // overlap or miss rows. Both ends of the range count, so the first page is 0 to
                // 999.
                return client->from(kEpisodes)
                    .select(QStringLiteral("episode_id"))
                    .in(QStringLiteral("season_id"), group)
                    .order(QStringLiteral("episode_id"), true)
                    .range(offset, offset + kPageRows - 1)
                    .execute();
            };
            const HostedResult page = co_await withRetry(read, retryTimeouts);
            for (const QJsonValue& row : page.rows)
                ids.append(idText(row.toObject().value(QStringLiteral("episode_id"))));
            // A full page may have more behind it, so 2,000 ids take three requests, the last one
            // empty, and 2,400 also take three.
            if (page.rows.size() < kPageRows)
                break;
        }
    }
    co_return ids;
}

// Seasons missing from the list are not touched. A listed season without episodes loses those it
// had, since none of its old ids is kept.
QCoro::Task<int> SeriesTableWriter::writeSeasons(QString seriesId, QList<SeasonRows> seasons,
                                                 bool retryTimeouts)
{
    if (seasons.isEmpty())
        co_return 0;
    QJsonArray seasonRows;
    for (const SeasonRows& season : seasons) {
        QJsonObject row;
        row.insert(QStringLiteral("series_id"), seriesId);
        row.insert(QStringLiteral("season_number"), season.seasonNumber);
        row.insert(QStringLiteral("poster_url"),
                   season.posterUrl ? QJsonValue(*season.posterUrl) : QJsonValue());
        seasonRows.append(row);
    }
    HostedBackendClient* client = &m_client;
    const Call upsertSeasons = [client, seasonRows]() {
        return client->from(kSeasons)
            .upsert(seasonRows, QStringLiteral("series_id,season_number"))
            .select(QStringLiteral("season_id,season_number"))
            .execute();
    };
    const HostedResult written = co_await withRetry(upsertSeasons, retryTimeouts);
    // Matched by number, so the rows may be answered in any order.
    QHash<int, QString> seasonIdOf;
    for (const QJsonValue& value : written.rows) {
        const QJsonObject row = value.toObject();
        seasonIdOf.insert(row.value(QStringLiteral("season_number")).toInt(),
                          idText(row.value(QStringLiteral("season_id"))));
    }
    if (seasonIdOf.isEmpty())
        co_return 0;

    // The rows there before this write; those the upsert below does not take over go after it.
    const QStringList seasonIds = seasonIdOf.values();
    // Has to come before the episode upsert: read afterwards, the list could also hold rows
    // another writer added in the meantime, and those would be deleted below.
    const QStringList oldIds = co_await episodeIdsOf(seasonIds, retryTimeouts);

    QJsonArray rows;
    for (const SeasonRows& season : seasons) {
        const auto id = seasonIdOf.constFind(season.seasonNumber);
        // A season missing from the answer has no id to file episodes under; its episodes are
        // neither written nor counted.
        if (id == seasonIdOf.cend())
            continue;
        for (QJsonObject episode : season.episodes) {
            episode.insert(QStringLiteral("season_id"), id.value());
            rows.append(episode);
        }
    }
    QSet<QString> kept;
    // 1,200 rows go as 500, 500 and 200. If one request fails, the exception leaves before the
    // deletes, so no old row is removed.
    for (qsizetype from = 0; from < rows.size(); from += kEpisodeRowsPerRequest) {
        QJsonArray batch;
        for (qsizetype i = from; i < std::min(rows.size(), from + kEpisodeRowsPerRequest); ++i)
            batch.append(rows[i]);
        const Call upsertEpisodes = [client, batch]() {
            return client->from(kEpisodes)
                .upsert(batch, QStringLiteral("season_id,episode_number"))
                .select(QStringLiteral("episode_id"))
                .execute();
        };
        const HostedResult inserted = co_await withRetry(upsertEpisodes, retryTimeouts);
        for (const QJsonValue& row : inserted.rows)
            kept.insert(idText(row.toObject().value(QStringLiteral("episode_id"))));
    }

    // Old ids 7, 8 and 9 against answered ids 7, 8 and 12 leave only 9 stale: 7 and 8 were updated
    // in place and 12 is new.
    QStringList stale;
    for (const QString& id : oldIds)
        if (!kept.contains(id))
            stale.append(id);
    for (qsizetype from = 0; from < stale.size(); from += kIdsPerRequest) {
        const QVariantList group = variantsOf(stale, from, kIdsPerRequest);
        const Call removeStale = [client, group]() {
            return client->from(kEpisodes).remove().in(QStringLiteral("episode_id"), group).execute();
        };
        co_await withRetry(removeStale, retryTimeouts);
    }
    co_return int(rows.size());
}

// An update by id, not an upsert: it changes an existing row and creates none, so it needs the id
// upsertSeries answered.
QCoro::Task<void> SeriesTableWriter::writeCounts(QString seriesId, int seasonCount, int episodeCount)
{
    QJsonObject counts;
    counts.insert(QStringLiteral("season_count"), seasonCount);
    counts.insert(QStringLiteral("episode_count"), episodeCount);
    co_await m_client.from(kSeries).update(counts).eq(QStringLiteral("series_id"), seriesId).execute();
}

}  // namespace zuvelo
