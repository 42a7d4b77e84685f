// The series state of the catalogue loader: the series of the entries, their seasons and episodes
// on demand from the hosted series cache or the Xtream panel, and the cache writes.
#include "presentation/state/catalogue_loader.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/series_key.h"
#include "data/models/series_model.h"
#include "data/services/hosted/xtream_series_importer_service.h"
#include "data/services/xtream/xtream_api_service.h"

#include "data/datasources/local/local_cache_service.h"
#include "data/services/m3u/m3u_fetch_parser_service.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTimer>

namespace zuvelo {

namespace {

// Turns the catalogue's series entries into Series objects and brings in their seasons and
// episodes on demand. A lookup asks the hosted series cache first and the Xtream panel second; a
// panel reply becomes season JSON, is read by SeriesModel, saved as a cache row and put into
// m_hierarchicalSeries. The background run takes the same fetch, save and update steps for the
// series the cache lacks. Ids occur with and without this prefix, so lookups among the series
// strip it first. Coroutines that touch members after a wait hold a QPointer, because the loader
// may be destroyed meanwhile.
const QString kXtreamPrefix = QStringLiteral("xtream_series_");

// An absent text becomes JSON null, so its key stays in the object; an empty text stays an empty
// string.
QJsonValue json(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// The row and hierarchy shape of a series' seasons (no episode ids: an episode's id is its
// season and number). A non-coroutine: GCC 12 miscompiles brace-built JSON in coroutines.
QJsonArray seasonsJson(const QList<SeasonRows>& seasons)
{
    QJsonArray out;
    for (const SeasonRows& season : seasons) {
        QJsonArray episodes;
        // The episode is a copy, so adding the season number leaves the caller's rows as they
        // were.
        for (QJsonObject episode : season.episodes) {
            episode.insert(QStringLiteral("season_number"), season.seasonNumber);
            episodes.append(episode);
        }
        out.append(QJsonObject{{QStringLiteral("season_number"), season.seasonNumber},
                               {QStringLiteral("poster_url"), json(season.posterUrl)},
                               {QStringLiteral("episodes"), episodes}});
    }
    return out;
}

// Cached episodes are named by season and number, as every other road names them.
QJsonArray withoutEpisodeIds(QJsonArray seasons)
{
    // toObject() and toArray() return copies, so each changed episode is written back into its
    // array, the array into its season and the season into the list. Without these write-backs the
    // changes would be lost.
    for (qsizetype i = 0; i < seasons.size(); ++i) {
        QJsonObject season = seasons[i].toObject();
        QJsonArray episodes = season.value(QStringLiteral("episodes")).toArray();
        for (qsizetype k = 0; k < episodes.size(); ++k) {
            QJsonObject episode = episodes[k].toObject();
            episode.remove(QStringLiteral("episode_id"));
            // The season's number replaces whatever the episode held. If the season has none, the
            // value is undefined, and inserting that removes the key from the episode.
            episode.insert(QStringLiteral("season_number"), season.value(QStringLiteral("season_number")));
            episodes[k] = episode;
        }
        season.insert(QStringLiteral("episodes"), episodes);
        seasons[i] = season;
    }
    return seasons;
}

// Reads a field that may arrive as text or as a number. Empty text counts as absent, as do null,
// booleans, arrays and objects. With 17 significant digits the number 1234567 becomes "1234567";
// the default of 6 would give "1.23457e+06", which is no use as an id.
std::optional<QString> textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().isEmpty() ? std::nullopt : std::optional(value.toString());
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return std::nullopt;
}

}  // namespace

QString toString(SeriesImportState state)
{
    switch (state) {
    case SeriesImportState::idle:
        return QStringLiteral("SeriesImportState.idle");
    case SeriesImportState::checking:
        return QStringLiteral("SeriesImportState.checking");
    case SeriesImportState::importing:
        return QStringLiteral("SeriesImportState.importing");
    case SeriesImportState::complete:
        return QStringLiteral("SeriesImportState.complete");
    case SeriesImportState::error:
        return QStringLiteral("SeriesImportState.error");
    }
    // The switch has no default label, so a compiler can warn about an enumerator left out; this
    // return covers a value outside the enumerators.
    return {};
}

QString CatalogueLoader::xtreamSeriesIdOf(const QString& seriesId)
{
    QString id = seriesId;
    // One occurrence is removed, wherever it stands: "xtream_series_42" gives "42", and "42" comes
    // back unchanged.
    const qsizetype at = id.indexOf(kXtreamPrefix);
    if (at >= 0)
        id.remove(at, kXtreamPrefix.size());
    return id;
}

// Both sides are stripped, so "xtream_series_7" matches "7" whichever of the two is the wanted
// one.
bool CatalogueLoader::seriesIdMatches(const QString& id, const QString& wanted)
{
    // Exact forms only: "1" is not "xtream_series_10".
    return xtreamSeriesIdOf(id) == xtreamSeriesIdOf(wanted);
}

std::optional<QString> CatalogueLoader::extractYearFromDate(const std::optional<QString>& date)
{
    // Only the length is tested, not the characters, so the date has to begin with its year:
    // "2019-05-03" gives "2019", and "201" gives none.
    if (!date || date->size() < 4)
        return std::nullopt;
    return date->left(4);
}

// Builds a series from the catalogue entry alone. The seasons stay empty until a cache or panel
// lookup fills them; until then the counts taken from the entry are all that tells their size. The
// entry's own description is preferred to its TMDB overview.
Series CatalogueLoader::seriesFromEntry(const Channel& entry)
{
    // The genre list is joined into one text, so "Drama" and "Crime" become "Drama, Crime";
    // seriesCacheRow can split such a text at its commas again.
    const std::optional<QStringList> genres = entry.genresJson();
    return Series(Series::Fields{
        .id = entry.id(),
        .title = entry.name(),
        .seasons = {},
        .posterUrl = entry.logo(),
        .backdropUrl = entry.tmdbBackdropPath(),
        .description = entry.description() ? entry.description() : entry.tmdbOverview(),
        .releaseYear = entry.releaseYear(),
        .rating = entry.rating(),
        .genre = genres ? std::optional(genres->join(QStringLiteral(", "))) : std::nullopt,
        .cast = entry.cast(),
        .isFavorite = false,
        .xtreamEpisodeCount = entry.episodeCount(),
        .xtreamSeasonCount = entry.seasonCount(),
    });
}

// The reply's episodes become season rows, then the JSON shape that SeriesModel reads, so panel
// and cached series go through the same reader. The seasons and details read are then laid over
// the known series, or over a minimal one when the id is not known.
std::optional<Series> CatalogueLoader::seriesFromXtreamInfo(const QJsonObject& reply,
                                                            const XtreamCodes& codes, const QString& seriesId,
                                                            const QList<Series>& known)
{
    const QJsonObject episodes = reply.value(QStringLiteral("episodes")).toObject();
    // toObject() gives an empty object for anything that is not an object, so a missing, null or
    // list-shaped "episodes" ends here too.
    if (episodes.isEmpty())
        return std::nullopt;
    const QJsonObject info = reply.value(QStringLiteral("info")).toObject();
    const std::optional<QString> cover = textOf(info.value(QStringLiteral("cover")));
    // A season key or an episode that cannot be read is skipped alone; "episode_num" as text is
    // read as its number.
    const QList<SeasonRows> rows = XtreamSeriesImporterService::seasonRowsOf(episodes, codes, cover);
    // Only the seasons are taken from what is read here. The title "-" merely fills the shape and
    // does not reach the result.
    QJsonObject hierarchy{{QStringLiteral("id"), seriesId},
                          {QStringLiteral("title"), QStringLiteral("-")},
                          {QStringLiteral("seasons"), seasonsJson(rows)}};
    const QList<Season> seasons = SeriesModel::fromJson(hierarchy).seasons();
    // Tested again after reading, because the reply can hold episodes of which none could be read.
    if (seasons.isEmpty())
        return std::nullopt;

    const auto base = std::find_if(known.cbegin(), known.cend(),
                                   [&](const Series& s) { return seriesIdMatches(s.id(), seriesId); });
    // Used when no known series has this id; a missing or empty name then gives "Unknown Series".
    const Series fallback(Series::Fields{
        .id = seriesId,
        .title = textOf(info.value(QStringLiteral("name"))).value_or(QStringLiteral("Unknown Series")),
    });
    // The id and the title are not among the changes, so a known series keeps its own even when
    // the panel names it differently.
    Series::Changes changes;
    changes.seasons = seasons;
    changes.posterUrl = cover;
    changes.backdropUrl = textOf(info.value(QStringLiteral("backdrop_path")));
    changes.description = textOf(info.value(QStringLiteral("plot")));
    changes.rating = textOf(info.value(QStringLiteral("rating")));
    // Only the year is kept: a "releaseDate" of "2008-01-20" gives "2008".
    changes.releaseYear = extractYearFromDate(textOf(info.value(QStringLiteral("releaseDate"))));
    return (base != known.cend() ? *base : fallback).copyWith(changes);
}

// Builds the row from the series alone, without touching the loader's state. Absent texts are
// written as null, so the row has the same keys for each series.
QJsonObject CatalogueLoader::seriesCacheRow(const QString& seriesId, const Series& series)
{
    // A rating that is not a number is stored empty rather than failing the whole save.
    std::optional<double> rating;
    if (series.rating()) {
        bool ok = false;
        // Blanks are trimmed and the number is read in the C locale: " 7.5 " gives 7.5, while
        // "7,5" or "N/A" leaves ok false and the rating null.
        const double number = series.rating()->trimmed().toDouble(&ok);
        if (ok)
            rating = number;
    }
    QJsonArray seasons;
    for (const Season& season : series.seasons()) {
        // The episodes written here carry no season number of their own; when a row is read back,
        // withoutEpisodeIds gives them the number of the season around them.
        QJsonArray episodes;
        for (const Episode& episode : season.episodes())
            episodes.append(QJsonObject{{QStringLiteral("episode_number"), episode.episodeNumber()},
                                        {QStringLiteral("title"), episode.title()},
                                        {QStringLiteral("stream_url"), episode.url()},
                                        {QStringLiteral("thumbnail"), json(episode.thumbnail())},
                                        {QStringLiteral("description"), json(episode.description())},
                                        {QStringLiteral("duration"), json(episode.duration())},
                                        {QStringLiteral("release_date"), json(episode.releaseDate())}});
        seasons.append(QJsonObject{{QStringLiteral("season_number"), season.seasonNumber()},
                                   {QStringLiteral("poster_url"), json(season.posterUrl())},
                                   {QStringLiteral("episodes"), episodes}});
    }
    // The list form wins whenever it is present, even if empty. Otherwise the joined text is split
    // at commas, trimmed and freed of blank parts: "Drama, , Crime" gives "Drama" and "Crime".
    // With neither form the value is null, while a text of nothing but commas gives an empty
    // array.
    const auto list = [](const std::optional<QStringList>& texts, const std::optional<QString>& joined) {
        if (texts)
            return QJsonValue(QJsonArray::fromStringList(*texts));
        if (!joined)
            return QJsonValue();
        QStringList parts;
        for (const QString& part : joined->split(u','))
            if (!part.trimmed().isEmpty())
                parts.append(part.trimmed());
        return QJsonValue(QJsonArray::fromStringList(parts));
    };
    // The id is stored without its prefix, the form in which loadSeriesFromCache asks for it and
    // the cached counts are matched.
    return QJsonObject{
        {QStringLiteral("title"), series.title()},
        {QStringLiteral("series_key"), seriesKey(series.title())},
        {QStringLiteral("xtream_series_id"), xtreamSeriesIdOf(seriesId)},
        {QStringLiteral("tmdb_poster_path"), json(series.posterUrl())},
        {QStringLiteral("tmdb_backdrop_path"), json(series.backdropUrl())},
        {QStringLiteral("tmdb_rating"), rating ? QJsonValue(*rating) : QJsonValue()},
        {QStringLiteral("tmdb_overview"), json(series.description())},
        {QStringLiteral("release_year"), json(series.releaseYear())},
        {QStringLiteral("cast_json"), list(series.castJson(), series.cast())},
        {QStringLiteral("genres_json"), list(series.genresJson(), series.genre())},
        {QStringLiteral("seasons"), seasons},
    };
}

// Codes stored with the account win over codes derived from its playlist address. With none there
// is no panel to ask, and the callers here stop at that point.
std::optional<XtreamCodes> CatalogueLoader::xtreamCodesOf(const UserAccount& account)
{
    const auto& credentials = account.credentials();
    if (!credentials)
        return std::nullopt;
    if (credentials->xtreamCodes())
        return credentials->xtreamCodes();
    // hasM3u() is tested first because the address is dereferenced on the next line.
    if (credentials->hasM3u())
        return XtreamApiService::convertM3uUrlToXtream(*credentials->m3uUrl());
    return std::nullopt;
}

// Signals changed() even when the state stays the same.
void CatalogueLoader::setSeriesImportState(SeriesImportState state)
{
    m_seriesImportState = state;
    emit changed();
}

// From checking, the state goes to complete once there are series, to idle when the catalogue has
// no series entries, and to error on an exception. Series already in place are left untouched.
QCoro::Task<void> CatalogueLoader::loadSeriesForUser()
{
    QPointer<CatalogueLoader> self(this);
    setSeriesImportState(SeriesImportState::checking);
    try {
        if (!m_hierarchicalSeries.isEmpty()) {
            setSeriesImportState(SeriesImportState::complete);
            co_return;
        }
        QList<Series> series;
        bool fromPlaylist = false;  // entries of series grouped from a playlist, not a panel's
        for (const Channel& item : m_channels) {
            if (item.contentType() == ContentType::series) {
                series.append(seriesFromEntry(item));
                // A single entry whose id lacks the panel prefix is enough to treat the whole list
                // as grouped from a playlist.
                fromPlaylist = fromPlaylist || !item.id().startsWith(kXtreamPrefix);
            }
        }
        if (series.isEmpty()) {
            setSeriesImportState(SeriesImportState::idle);
            co_return;
        }
        // A playlist's series carry their episodes only in the cache they were grouped into (a
        // start from the memory cache brings the entries alone), and no panel has them.
        const std::optional<QString> user = signedInUserId();
        // The disk cache is kept per user, so without a signed-in user it is not asked and the
        // entries alone are used.
        if (fromPlaylist && user) {
            QList<Series> cached = co_await m_cache->getSeries(*user);
            if (!self)
                co_return;
            // The list is tested again because other series may have been put in place during the
            // read; those win over the cached ones.
            if (m_hierarchicalSeries.isEmpty() && !cached.isEmpty())
                setHierarchicalSeries(std::move(cached));
            // This covers both the series just taken from the cache and those that came meanwhile.
            // The hosted counts and background caching are then left out.
            if (!m_hierarchicalSeries.isEmpty()) {
                setSeriesImportState(SeriesImportState::complete);
                co_return;
            }
        }
        // Raising the generation marks any replacement still in flight as outdated. The list is
        // set directly, since setHierarchicalSeries would signal changed() before the cached
        // counts are in.
        ++m_seriesGeneration;
        m_hierarchicalSeries = std::move(series);
        co_await enrichSeriesWithCachedCounts();
        if (!self)
            co_return;
        setSeriesImportState(SeriesImportState::complete);
        // The run starts on a later turn of the event loop and is not awaited, so this coroutine
        // ends with the state already complete.
        startBackgroundSeriesCaching();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error loading series:" << zuvelo::errorText(e);
        if (self)
            setSeriesImportState(SeriesImportState::error);
    }
}

// Lays the season and episode counts of the hosted cache over the series in memory. Without the
// services, an account or rows, or on a failure, the series keep the counts of their entries.
QCoro::Task<void> CatalogueLoader::enrichSeriesWithCachedCounts()
{
    if (!m_services.hostedSeries || !m_services.accounts)
        co_return;
    QPointer<CatalogueLoader> self(this);
    try {
        const std::optional<UserAccount> account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self || !account)
            co_return;
        const QJsonArray rows = co_await m_services.hostedSeries->cachedSeriesCounts(account->id());
        if (!self || rows.isEmpty())
            co_return;
        QHash<QString, std::pair<int, int>> counts;  // Xtream series id: seasons, episodes
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            // textOf gives the number 42 and the text "42" the same key. A row without a usable id
            // is passed over, and of two rows with the same id the later one counts.
            const std::optional<QString> id = textOf(row.value(QStringLiteral("xtream_series_id")));
            if (id)
                counts.insert(*id, {row.value(QStringLiteral("season_count")).toInt(0),
                                    row.value(QStringLiteral("episode_count")).toInt(0)});
        }
        // There is no wait inside this loop, so the list cannot be replaced while it is walked.
        for (Series& series : m_hierarchicalSeries) {
            const auto found = counts.constFind(xtreamSeriesIdOf(series.id()));
            // A cached count of zero episodes is ignored, so it does not overwrite what the entry
            // says.
            if (found == counts.cend() || found->second <= 0)
                continue;
            Series::Changes changes;
            changes.xtreamSeasonCount = found->first;
            changes.xtreamEpisodeCount = found->second;
            series = series.copyWith(changes);
        }
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote()
            << "⚠️ Error enriching series counts (non-fatal):" << zuvelo::errorText(e);
    }
}

// The cache is asked first, so the panel gets a request only on a miss. The id is taken by value
// because the coroutine needs it after its waits, when the caller's string may be gone.
QCoro::Task<std::optional<Series>> CatalogueLoader::fetchSeriesEpisodes(QString seriesId)
{
    QPointer<CatalogueLoader> self(this);
    try {
        if (!m_services.accounts)
            co_return std::nullopt;
        const std::optional<UserAccount> account = co_await m_services.accounts->getCurrentUserAccount();
        if (!self || !account)
            co_return std::nullopt;
        const QString userId = account->id();
        std::optional<Series> cached = co_await loadSeriesFromCache(userId, seriesId);
        if (!self)
            co_return std::nullopt;
        if (cached) {
            // A cache hit updates memory as well, so the shown series and its catalogue entry
            // agree with the seasons returned.
            updateSeriesInMemory(seriesId, *cached);
            co_return cached;
        }
        // A series missing from the cache ends as none when the account has no panel codes.
        const std::optional<XtreamCodes> codes = xtreamCodesOf(*account);
        if (!codes)
            co_return std::nullopt;
        std::optional<Series> fetched = co_await fetchSeriesInfoFromXtream(*codes, seriesId);
        // Nothing is written when the panel gave no readable series, so an earlier cache row is
        // not replaced by an empty one.
        if (!self || !fetched)
            co_return std::nullopt;
        // A failed save is logged inside saveToSeriesCache, so the fetched series is still shown
        // and returned.
        co_await saveToSeriesCache(userId, seriesId, *fetched);
        if (!self)
            co_return std::nullopt;
        updateSeriesInMemory(seriesId, *fetched);
        co_return fetched;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error fetching series episodes:" << zuvelo::errorText(e);
    }
    co_return std::nullopt;
}

// Answers none for a missing service, a missing row, a row without readable seasons or a failure,
// so that fetchSeriesEpisodes treats them all as a miss and can go on to the panel.
QCoro::Task<std::optional<Series>> CatalogueLoader::loadSeriesFromCache(QString userId, QString seriesId)
{
    if (!m_services.hostedSeries)
        co_return std::nullopt;
    QPointer<CatalogueLoader> self(this);
    try {
        std::optional<QJsonObject> row =
            co_await m_services.hostedSeries->loadCachedSeries(userId, xtreamSeriesIdOf(seriesId));
        if (!self || !row)
            co_return std::nullopt;
        // The seasons are rewritten before SeriesModel reads the row, so that it sees episodes
        // without stored ids and with their season's number.
        row->insert(QStringLiteral("seasons"),
                    withoutEpisodeIds(row->value(QStringLiteral("seasons")).toArray()));
        const Series read = SeriesModel::fromJson(*row);
        if (read.seasons().isEmpty())
            co_return std::nullopt;
        // The search comes after the wait, because the list may have been replaced during it and
        // an earlier iterator would then be invalid.
        const auto base = std::find_if(m_hierarchicalSeries.cbegin(), m_hierarchicalSeries.cend(),
                                       [&](const Series& s) { return seriesIdMatches(s.id(), seriesId); });
        // A series not in memory is built from the row alone and keeps the id in the form the
        // caller used, with or without the prefix.
        if (base == m_hierarchicalSeries.cend())
            co_return Series(Series::Fields{.id = seriesId,
                                            .title = read.title(),
                                            .seasons = read.seasons(),
                                            .posterUrl = read.posterUrl(),
                                            .backdropUrl = read.backdropUrl(),
                                            .description = read.tmdbOverview(),
                                            .releaseYear = read.releaseYear(),
                                            .rating = read.rating()});
        // As with a panel reply, the id and title of the series in memory are kept and only the
        // seasons and details come from the row.
        Series::Changes changes;
        changes.seasons = read.seasons();
        changes.posterUrl = read.posterUrl();
        changes.backdropUrl = read.backdropUrl();
        changes.description = read.tmdbOverview();
        changes.rating = read.rating();
        changes.releaseYear = read.releaseYear();
        co_return base->copyWith(changes);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Error loading from cache:" << zuvelo::errorText(e);
    }
    co_return std::nullopt;
}

// Failures are caught here, so callers get none alike for an error, a missing reply and a reply
// without readable seasons. In the background run one such series therefore does not end the whole
// run.
QCoro::Task<std::optional<Series>> CatalogueLoader::fetchSeriesInfoFromXtream(XtreamCodes codes,
                                                                              QString seriesId)
{
    QPointer<CatalogueLoader> self(this);
    try {
        const std::optional<QJsonObject> reply =
            co_await m_services.xtreamApi->fetchSeriesInfo(codes, seriesId);
        if (!self || !reply)
            co_return std::nullopt;
        // The reply is laid over the series as they are now, after the wait, not as they were when
        // the request was sent.
        co_return seriesFromXtreamInfo(*reply, codes, seriesId, m_hierarchicalSeries);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Error parsing series info:" << zuvelo::errorText(e);
    }
    co_return std::nullopt;
}

// The series is taken by value, so the row shows it as it was at the call. No member is used after
// the wait, so no QPointer is needed here.
QCoro::Task<void> CatalogueLoader::saveToSeriesCache(QString userId, QString seriesId, Series series)
{
    if (!m_services.hostedSeries)
        co_return;
    try {
        const QJsonObject row = seriesCacheRow(seriesId, series);
        co_await m_services.hostedSeries->saveSeries(userId, row);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Error saving to cache (non-fatal):" << zuvelo::errorText(e);
    }
}

// Puts the series in place of the first one in memory with this id and copies its totals to the
// catalogue entry. A series not in memory is not added, and changed() is signalled whether or not
// anything matched.
void CatalogueLoader::updateSeriesInMemory(const QString& seriesId, const Series& series)
{
    for (Series& one : m_hierarchicalSeries) {
        if (seriesIdMatches(one.id(), seriesId)) {
            one = series;
            break;
        }
    }
    for (Channel& item : m_channels) {
        // The caller's id is tried as it stands and with the prefix added: "42" finds an entry
        // named "42" or "xtream_series_42", and "xtream_series_42" finds its own entry by the
        // first test.
        if (item.id() == seriesId || item.id() == kXtreamPrefix + seriesId) {
            // The entry takes the totals of the fetched seasons, so its counts follow the episodes
            // really read.
            item = item.copyWith(std::nullopt, series.totalEpisodes(), series.totalSeasons());
            break;
        }
    }
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// Background series caching and the playlist series import

void CatalogueLoader::startBackgroundSeriesCaching()
{
    if (m_isBackgroundCachingSeries) {
        qCDebug(lcCatalogue) << "⏳ Background caching already in progress";
        return;
    }
    m_isBackgroundCachingSeries = true;  // a second start before the run begins only logs too
    // With this object as context, the timer does not fire once the loader is destroyed. The
    // lambda keeps the run number of the moment it was asked for, so a number raised before it
    // fires cancels the start.
    QTimer::singleShot(0, this, [this, asked = m_backgroundCachingRun] {
        if (asked != m_backgroundCachingRun)
            return;  // signed out meanwhile
        // A QCoro task starts at once and goes on after its Task object is gone, so run may leave
        // scope here.
        QCoro::Task<void> run = runBackgroundSeriesCaching();
        Q_UNUSED(run);  // runs on by itself
    });
}

// Lists the series the hosted cache lacks, then fetches, saves and shows them one at a time with
// pauses between. Each wait is followed by stopped(), which also covers the loader being
// destroyed.
QCoro::Task<void> CatalogueLoader::runBackgroundSeriesCaching()
{
    QPointer<CatalogueLoader> self(this);
    // Taking a new number outdates an earlier run, which then ends at its next check.
    const quint64 run = ++m_backgroundCachingRun;
    m_isBackgroundCachingSeries = true;
    // A sign-out or a newer run ends this one; the flag is then theirs.
    const auto stopped = [&] { return !self || run != m_backgroundCachingRun; };
    // The flag is cleared only while this run is the current one; otherwise an outdated run would
    // switch off the flag of its successor.
    const auto finish = [&] {
        if (!stopped())
            m_isBackgroundCachingSeries = false;
    };
    try {
        if (!m_services.accounts || !m_services.hostedSeries) {
            finish();
            co_return;
        }
        const std::optional<UserAccount> account = co_await m_services.accounts->getCurrentUserAccount();
        if (stopped())
            co_return;
        const std::optional<XtreamCodes> codes = account ? xtreamCodesOf(*account) : std::nullopt;
        if (!codes) {
            finish();
            co_return;
        }
        // Codes exist only when there is an account, so it can be dereferenced here.
        const QString userId = account->id();
        const QJsonArray rows = co_await m_services.hostedSeries->cachedSeriesCounts(userId);
        if (stopped())
            co_return;
        QSet<QString> cached;
        for (const QJsonValue& row : rows) {
            const QJsonValue id = row.toObject().value(QStringLiteral("xtream_series_id"));
            // Numbers are turned into text so that a stored 42 matches the "42" that
            // xtreamSeriesIdOf gives.
            if (id.isString() || id.isDouble())
                cached.insert(id.toVariant().toString());
        }
        QList<std::pair<QString, QString>> work;  // Xtream series id, title
        // The ids and titles are copied out first, so the loop below does not depend on
        // m_hierarchicalSeries, which may be replaced during its waits.
        for (const Series& series : m_hierarchicalSeries)
            if (const QString id = xtreamSeriesIdOf(series.id()); !cached.contains(id))
                work.append({id, series.title()});
        // The total counts only the series still to be fetched: with 12 shown and 5 of them cached
        // it is 7.
        m_backgroundCacheTotal = int(work.size());
        m_backgroundCachedCount = 0;
        if (work.isEmpty()) {
            finish();
            co_return;
        }
        qCDebug(lcCatalogue) << "📦 Caching" << work.size() << "series in the background";
        for (qsizetype start = 0; start < work.size(); start += kSeriesCachingBatch) {
            // The end is held to the size of the list: 12 series give the ranges 0 to 5, 5 to 10
            // and 10 to 12, the end not included.
            const qsizetype end = std::min<qsizetype>(work.size(), start + kSeriesCachingBatch);
            for (qsizetype i = start; i < end; ++i) {
                const QString id = work[i].first;
                try {
                    // The series of a batch are fetched one after the other, not together; the
                    // batch only decides where the additional pause falls.
                    std::optional<Series> series = co_await fetchSeriesInfoFromXtream(*codes, id);
                    if (stopped())
                        co_return;
                    // A series the panel gave nothing for is passed over without being counted, so
                    // the cached count can end below the total.
                    if (series) {
                        co_await saveToSeriesCache(userId, id, *series);
                        if (stopped())
                            co_return;
                        updateSeriesInMemory(id, *series);
                        ++m_backgroundCachedCount;
                    }
                } catch (const std::exception& e) {
                    qCWarning(lcCatalogue).noquote()
                        << "⚠️ Error caching series" << work[i].second << ":" << zuvelo::errorText(e);
                    continue;
                }
                // This pause follows a series without a result too, since the panel was asked
                // either way.
                co_await QCoro::sleepFor(m_services.seriesCachingPause);
                if (stopped())
                    co_return;
            }
            emit changed();
            // There is no batch pause after the last batch: 7 series pause after the fifth and not
            // after the seventh.
            if (end < work.size()) {
                co_await QCoro::sleepFor(m_services.seriesCachingBatchPause);
                if (stopped())
                    co_return;
            }
        }
        // The flag is cleared before the signal, so a slot that reads isBackgroundCachingSeries()
        // sees the run as ended.
        finish();
        emit changed();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Background caching error:" << zuvelo::errorText(e);
        // Clearing the flag lets a later start run; left set, it would turn each start away.
        finish();
    }
}

QCoro::Task<void> CatalogueLoader::importSeriesFromM3U(QString userId, QString playlistUrl)
{
    QPointer<CatalogueLoader> self(this);
    try {
        if (!m_services.hostedSeries)
            co_return;
        QList<Channel> items;
        // A parser given with the services takes the place of the built-in one.
        if (m_services.parsePlaylist) {
            items = co_await m_services.parsePlaylist(playlistUrl);
        } else {
            // The parser lives in the coroutine's frame, so it outlasts the wait on its own task.
            const M3UFetchParserService parser;
            items = co_await parser.fetchAndParseM3U(playlistUrl);
        }
        if (!self)
            co_return;
        // Series grouped from the playlist stay on screen until the import is whole: a read of
        // the first 50 would shrink the list. Without them, each 50 read back show at once.
        const bool shownBefore = !m_hierarchicalSeries.isEmpty();
        // The callback can be called after the loader is gone, so it holds a QPointer and copies
        // of its values. Without series shown before, a total of 120 reported one by one reads the
        // list back at 50, 100 and 120.
        auto onProgress = [self, userId, shownBefore](int imported, int total) {
            if (!self || shownBefore || !(imported % 50 == 0 || imported == total))
                return;
            QCoro::Task<std::optional<QList<Series>>> refresh = self->refreshHierarchicalSeries(userId);
            Q_UNUSED(refresh);  // a later refresh that ends first wins; this one is then dropped
        };
        co_await m_services.hostedSeries->importSeriesFromChannels(std::move(items), userId, onProgress);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ M3U series import failed:" << zuvelo::errorText(e);
        // The failure is passed on after logging, so the caller hears of it, whereas
        // importPlaylistSeries ends quietly.
        throw;
    }
}

QCoro::Task<void> CatalogueLoader::importPlaylistSeries(QString userId, QList<Series> series)
{
    if (!m_services.hostedSeries)
        co_return;
    // The grouped series on screen are the playlist's own: the import is for the account's other
    // devices and its hosted search, so it is not read back over them (hosted rows carry other
    // ids than the catalogue's series entries).
    try {
        // The series are moved into the call, as they are not needed here afterwards. A failure is
        // only logged, and the series on screen are not affected by it.
        co_await m_services.hostedSeries->replaceSeries(std::move(series), userId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ M3U series import failed:" << zuvelo::errorText(e);
    }
}

}  // namespace zuvelo
