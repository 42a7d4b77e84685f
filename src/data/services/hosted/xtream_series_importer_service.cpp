/*
 * Reads a panel's series list, asks for the detail of each series, shapes both into table rows and
 * hands them to SeriesTableWriter. importSeriesFromXtream fetches the list and lets
 * importInBatches run importSingleSeries on its entries. That method merges detail and list entry
 * into the series row, then sends the episodes through seasonRowsOf to the writer, and the counts
 * after them. The helpers at the top absorb loosely typed JSON, where a field may come as text,
 * number, array or nothing. An error within one series ends as a false result, while an error
 * around the list reaches the caller.
 */
#include "data/services/hosted/xtream_series_importer_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/series_key.h"
#include "data/datasources/local/catalogue_cache_keys.h"
#include "data/services/xtream/xtream_api_service.h"
#include "platform/hosted/hosted_backend_client.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <vector>

namespace zuvelo {

namespace {

const QString kPrefix = QStringLiteral("xtream_series_");

// Serves ids and file extensions as well as display texts: an id sent as 4821 or as "4821" gives
// the same stream address.
QString textForm(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // 17 significant digits keep whole numbers such as 1234567 free of an exponent; the price is
    // that 0.1 comes out as "0.10000000000000001".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

// None for an absent or empty value; an array's non-empty elements joined with ", ".
std::optional<QString> safeText(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional(value.toString());
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue& element : value.toArray()) {
            const QString part = textForm(element);
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(QStringLiteral(", "));
    }
    // A number counts as a value even when it is zero: 0 becomes "0", and a caller's fallback is
    // not used.
    return textForm(value);
}

// None becomes an explicit JSON null, so the key stays in the row and the rows keep the same
// columns.
QJsonValue json(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// A JSON array's elements, or a comma-separated text, as a list; null otherwise.
QJsonValue commaList(const QJsonValue& value)
{
    QJsonArray list;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (const QString part = textForm(element).trimmed(); !part.isEmpty())
                list.append(part);
        return list;
    }
    if (!value.isString() || value.toString().isEmpty())
        return QJsonValue();
    // Blank pieces are dropped: "Drama, , Crime" gives ["Drama", "Crime"]. A text of commas alone
    // gives an empty list, not null.
    for (const QString& piece : value.toString().split(u','))
        if (const QString part = piece.trimmed(); !part.isEmpty())
            list.append(part);
    return list;
}

// An episode number: a whole number as it is, a text holding one read as its number.
std::optional<int> episodeNumberOf(const QJsonValue& value)
{
    // A missing number counts as 1, so when several episodes of a season lack one, at most one of
    // them gets in: seasonRowsOf keeps one row per number.
    if (value.isUndefined() || value.isNull())
        return 1;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Comparing with the truncated value rejects fractions: 3.0 passes, 3.5 does not. The
        // upper bound keeps the cast to int in range.
        if (number == double(qint64(number)) && number >= 0 && number <= 1e9)
            return int(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // " 07 " gives 7, while "E7", "-1" or a number too large for an int gives none, and the
        // caller then skips the episode.
        const int number = value.toString().trimmed().toInt(&ok);
        if (ok && number >= 0)
            return number;
    }
    return std::nullopt;
}

}  // namespace

XtreamSeriesImporterService::XtreamSeriesImporterService(HostedBackendClient& client,
                                                         XtreamApiService& xtream)
    : m_client(client),
      m_xtream(xtream)
{}

std::optional<XtreamCodes> XtreamSeriesImporterService::panelOf(const UserCredentials& credentials)
{
    if (!credentials.m3uUrl())
        return credentials.xtreamCodes();
    // A playlist file's path segments are no account: it has no panel, as the loader sees it.
    if (isPlainPlaylistFile(*credentials.m3uUrl()))
        return std::nullopt;
    return XtreamApiService::convertM3uUrlToXtream(*credentials.m3uUrl());
}

std::optional<double> XtreamSeriesImporterService::parseDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // Parsed in the C locale whatever the system's: " 8.5 " gives 8.5, while "8,5" and "N/A"
        // give none, which lets the rating fall back to the list entry's.
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Works in two passes: the keys are parsed and sorted as numbers, then each season's array becomes
// rows. Bad entries are dropped one at a time without raising, so the result can be shorter than
// the input, or empty.
QList<SeasonRows> XtreamSeriesImporterService::seasonRowsOf(const QJsonObject& episodes,
                                                            const XtreamCodes& codes,
                                                            const std::optional<QString>& seasonImage)
{
    // The original spelling is kept beside the number because the lookup below needs it: "01"
    // sorts as 1 but is only found as "01".
    std::vector<std::pair<int, QString>> keys;
    for (const QString& key : episodes.keys()) {
        bool ok = false;
        const int number = key.trimmed().toInt(&ok);
        if (ok)
            keys.emplace_back(number, key);
        else
            qCWarning(lcCatalogue).noquote() << "⚠️ Skipping season" << key << ": not a season number";
    }
    // Object keys come in text order, "1", "10", "2"; this makes it 1, 2, 10. It also puts equal
    // numbers side by side, which the duplicate check below relies on, and being stable it leaves
    // "01" ahead of "1".
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<SeasonRows> seasons;
    for (const auto& [number, key] : keys) {
        if (!seasons.isEmpty() && seasons.constLast().seasonNumber == number)
            continue;  // "1" and "01": the first one stays
        const QJsonValue list = episodes.value(key);
        // Skipped before a season is appended, so the number is not taken: if "01" holds no array,
        // "1" still gets its turn.
        if (!list.isArray())
            continue;
        SeasonRows season{number, seasonImage, {}};
        // The writer upserts episodes on season and number, so two rows of one number would
        // compete for the same table row.
        QSet<int> numbers;
        for (const QJsonValue& value : list.toArray()) {
            const QJsonObject episode = value.toObject();
            const QJsonValue info = episode.value(QStringLiteral("info"));
            const std::optional<int> episodeNumber =
                episodeNumberOf(episode.value(QStringLiteral("episode_num")));
            // toObject() turns a non-object into an empty one, which would otherwise pass as
            // episode 1 without an id; hence the type tests. A missing or null "info" is accepted
            // and only leaves its columns to their fallbacks.
            if (!value.isObject() || !(info.isUndefined() || info.isNull() || info.isObject()) ||
                !episodeNumber) {
                qCWarning(lcCatalogue).noquote()
                    << "⚠️ Skipping an unreadable episode of season" << number;
                continue;
            }
            if (numbers.contains(*episodeNumber))
                continue;  // one row per number: the first one stays
            // Marked only after the checks above, so an unreadable episode does not block a later
            // readable one of the same number.
            numbers.insert(*episodeNumber);
            const QJsonObject details = info.toObject();
            const QJsonValue id = episode.value(QStringLiteral("id"));
            const QJsonValue extension = episode.value(QStringLiteral("container_extension"));
            // The path is server, user, password, id and extension; id 4821 without an extension
            // ends in "/4821.mp4".
            const QString url = codes.serverUrl() + QStringLiteral("/series/") + codes.username() + u'/' +
                                codes.password() + u'/' + (id.isUndefined() ? QString() : textForm(id)) +
                                u'.' +
                                (extension.isUndefined() ? QStringLiteral("mp4") : textForm(extension));
            // A missing or empty title becomes "Episode 7" for number 7. Other missing texts
            // become null, except the thumbnail, which tries the season image first.
            season.episodes.append(QJsonObject{
                {QStringLiteral("episode_number"), *episodeNumber},
                {QStringLiteral("title"), safeText(episode.value(QStringLiteral("title")))
                                              .value_or(QStringLiteral("Episode %1").arg(*episodeNumber))},
                {QStringLiteral("stream_url"), url},
                {QStringLiteral("thumbnail"),
                 json(safeText(details.value(QStringLiteral("movie_image"))).or_else([&] {
                     return seasonImage;
                 }))},
                {QStringLiteral("description"), json(safeText(details.value(QStringLiteral("plot"))))},
                {QStringLiteral("duration"), json(safeText(details.value(QStringLiteral("duration"))))},
                {QStringLiteral("release_date"),
                 json(safeText(details.value(QStringLiteral("releasedate"))))},
            });
        }
        std::stable_sort(season.episodes.begin(), season.episodes.end(),
                         [](const QJsonObject& a, const QJsonObject& b) {
                             return a.value(QStringLiteral("episode_number")).toInt() <
                                    b.value(QStringLiteral("episode_number")).toInt();
                         });
        // Appended even when none of its episodes was readable; it then counts as a season, and
        // the writer removes the episodes stored for it earlier.
        seasons.append(std::move(season));
    }
    return seasons;
}

QCoro::Task<void> XtreamSeriesImporterService::importSeriesFromXtream(XtreamCodes codes, Progress onProgress,
                                                                      QString userId)
{
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        qCDebug(lcCatalogue).noquote() << "📺 Xtream series import for user" << userId;
        qCDebug(lcCatalogue).noquote() << "📡 Fetching series list from Xtream API...";
        const QList<Channel> list = co_await m_xtream.fetchSeriesOnly(codes);
        qCDebug(lcCatalogue).noquote() << "📺 Found" << list.size() << "series to import";
        // An empty list is a normal end: nothing is written or deleted, and onProgress is not
        // called.
        if (list.isEmpty()) {
            qCDebug(lcCatalogue).noquote() << "⚠️ No series found to import";
            co_return;
        }
        // Capturing by reference works because this coroutine awaits importInBatches, which keeps
        // list and codes alive while batches are being started; importSingleSeries takes its own
        // copies.
        const std::function<QCoro::Task<bool>(int)> importOne = [&](int i) {
            // The panel's id: the entry's id without its one "xtream_series_" prefix.
            QString seriesId = list[i].id();
            // "xtream_series_4821" gives "4821"; an id without the prefix is passed on whole. The
            // result is used both to ask the panel and as xtream_series_id.
            if (seriesId.startsWith(kPrefix))
                seriesId.remove(0, kPrefix.size());
            const Channel item = list[i];  // named: see the playlist importer
            return importSingleSeries(codes, item, seriesId, userId);
        };
        const ImportCounts counts =
            co_await importInBatches(int(list.size()), kBatchSize, importOne, onProgress);
        const int imported = counts.imported;
        const int failed = counts.failed;
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("✅ Xtream series import done in %1 s: %2 imported, %3 failed")
                   .arg(elapsed.elapsed() / 1000)
                   .arg(imported)
                   .arg(failed);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error during Xtream series import:" << errorText(e);
        throw;
    }
}

// The detail is fetched and checked before the first write. A later failure leaves the series row
// in place, but its counts are not updated. No detail at all is no failure: info is then empty and
// the list entry fills the row.
QCoro::Task<bool> XtreamSeriesImporterService::importSingleSeries(XtreamCodes codes, Channel item,
                                                                  QString seriesId, QString userId)
{
    try {
        const std::optional<QJsonObject> detail = co_await m_xtream.fetchSeriesInfo(codes, seriesId);
        const QJsonValue infoValue = detail ? detail->value(QStringLiteral("info")) : QJsonValue();
        const QJsonValue episodesValue = detail ? detail->value(QStringLiteral("episodes")) : QJsonValue();
        const auto objectOrAbsent = [](const QJsonValue& v) {
            return v.isUndefined() || v.isNull() || v.isObject();
        };
        // toObject() would quietly make an array or a text an empty object, and the series would
        // pass as one without episodes; raising makes it count as failed.
        if (!objectOrAbsent(infoValue) || !objectOrAbsent(episodesValue))
            throw std::runtime_error("the series detail is not an object");
        const QJsonObject info = infoValue.toObject();
        if (!detail)
            qCDebug(lcCatalogue).noquote()
                << "⚠️ No detailed info for series" << seriesId << ", using basic info";

        // The key's presence decides, not its value: a null "tmdb_id" in the detail is written as
        // null even if the list entry has an id.
        const QJsonValue tmdbId = info.contains(QStringLiteral("tmdb_id"))
                                      ? info.value(QStringLiteral("tmdb_id"))
                                      : (item.tmdbId() ? QJsonValue(*item.tmdbId()) : QJsonValue());
        const std::optional<double> rating =
            detail
                ? parseDouble(info.value(QStringLiteral("rating"))).or_else([&] { return item.tmdbRating(); })
                : item.tmdbRating();
        const std::optional<QString> date = safeText(info.value(QStringLiteral("releaseDate")));
        // "2019-05-12" gives "2019"; a missing date, or one under four characters, leaves the list
        // entry's year.
        const std::optional<QString> year =
            date && date->size() >= 4 ? std::optional(date->left(4)) : item.releaseYear();
        const std::optional<QString> cover = safeText(info.value(QStringLiteral("cover")));
        QJsonObject row{
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("title"), item.name()},
            {QStringLiteral("series_key"), seriesKey(item.name())},
            {QStringLiteral("xtream_series_id"), seriesId},
            {QStringLiteral("tmdb_id"), tmdbId},
            {QStringLiteral("tmdb_poster_path"), json(cover.or_else([&] {
                 // Once a detail came, a missing cover falls back to the entry's poster path only;
                 // the logo is used just when there was no detail. The overview below treats the
                 // description the same way.
                 return detail ? item.tmdbPosterPath()
                               : item.tmdbPosterPath().or_else([&] { return item.logo(); });
             }))},
            {QStringLiteral("tmdb_backdrop_path"),
             json(safeText(info.value(QStringLiteral("backdrop_path"))).or_else([&] {
                 return item.tmdbBackdropPath();
             }))},
            {QStringLiteral("tmdb_rating"), rating ? QJsonValue(*rating) : QJsonValue()},
            {QStringLiteral("tmdb_overview"), json(safeText(info.value(QStringLiteral("plot"))).or_else([&] {
                 return detail ? item.tmdbOverview()
                               : item.tmdbOverview().or_else([&] { return item.description(); });
             }))},
            {QStringLiteral("release_year"), json(year)},
            {QStringLiteral("cast_json"),
             detail ? commaList(info.value(QStringLiteral("cast")))
                    : (item.castJson() ? QJsonValue(QJsonArray::fromStringList(*item.castJson()))
                                       : QJsonValue())},
            {QStringLiteral("genres_json"),
             detail ? commaList(info.value(QStringLiteral("genre")))
                    : (item.genresJson() ? QJsonValue(QJsonArray::fromStringList(*item.genresJson()))
                                         : QJsonValue())},
            {QStringLiteral("is_active"), true},
            {QStringLiteral("is_favorite"), false},
        };
        SeriesTableWriter writer(m_client);
        const QString id = co_await writer.upsertSeries(row);
        const QJsonObject episodes = episodesValue.toObject();
        // Counts as imported although writeCounts is not reached; seasons stored earlier stay as
        // they are.
        if (episodes.isEmpty())
            co_return true;
        // Unlike the poster column, this falls back to the logo whether or not a detail came.
        const std::optional<QString> seasonImage = cover.or_else([&] { return item.logo(); });
        QList<SeasonRows> seasons = seasonRowsOf(episodes, codes, seasonImage);
        // Taken before the list is moved into the call below.
        const int seasonCount = int(seasons.size());
        // The false turns timeout retries off: a cancelled statement raises at once and lands in
        // the handler below, before the counts are written.
        const int written = co_await writer.writeSeasons(id, std::move(seasons), false);
        co_await writer.writeCounts(id, seasonCount, written);
        qCDebug(lcCatalogue).noquote() << "   Imported" << seasonCount << "seasons," << written << "episodes";
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "❌ Failed to import series" << ('"' + item.name() + '"') << ":" << errorText(e);
        // Answering false instead of rethrowing keeps the other series going; importInBatches adds
        // it to the failed count. Rows already written are not taken back.
        co_return false;
    }
    co_return true;
}

}  // namespace zuvelo
