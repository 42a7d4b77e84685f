/*
 * Runs a user's content search, title suggestions and series lookups against the hosted backend
 * and maps the JSON rows to Channel and Series objects. Search and suggestions first call a
 * database function and, when that fails, query the tables directly with an ilike pattern. The
 * series lookups read one series row, then its episodes page by page, and group them into seasons.
 * Failures in those lookups end as an empty optional with a log line, while a failure in a
 * fallback query reaches the caller. The calls keep no results between them.
 */
#include "data/services/search/optimized_search_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/json_fields.h"
#include "core/utils/tmdb_image.h"
#include "platform/hosted/hosted_backend_client.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <exception>
#include <map>

namespace zuvelo {

namespace {

const QString kUserId = QStringLiteral("user_id");
const QString kSeriesId = QStringLiteral("series_id");
constexpr QLatin1StringView kPoster("/t/p/w500");
constexpr QLatin1StringView kBackdrop("/t/p/original");
// Rows a reply carries at most on the hosted service.
constexpr qint64 kReplyRows = 1'000;

std::optional<QString> textFormOf(const QJsonObject& row, QLatin1StringView key)
{
    const auto value = json::present(row, key);
    return value ? std::optional<QString>(json::textForm(*value)) : std::nullopt;
}

std::optional<ContentType> rowContentType(const QJsonObject& row)
{
    // Lower-casing makes "Movie" and "movie" alike. The word movie is taken as vod here, and the
    // rest goes through contentTypeFromName, a missing type as an empty name.
    const QString type =
        json::optString(row, QLatin1StringView("content_type")).value_or(QString()).toLower();
    if (type == QLatin1StringView("movie"))
        return ContentType::vod;
    return contentTypeFromName(type);
}

// The escaped pattern as one quoted value of an or-group: "column.ilike.<value>" for each column.
QString ilikeAny(const QStringList& columns, const QString& pattern)
{
    // For title and cast with %dune% this gives title.ilike."%dune%",cast.ilike."%dune%". The
    // quotes keep a comma or bracket in the pattern from ending the condition.
    QStringList conditions;
    for (const QString& column : columns)
        conditions << column + QStringLiteral(".ilike.") + HostedQuery::quotedValue(pattern);
    return conditions.join(u',');
}

// Every row of the query, page by page past the service's cap on rows per reply.
QCoro::Task<QJsonArray> readAllPages(HostedQuery query)
{
    // The query needs a fixed order from its caller, or rows could shift between pages and be
    // missed or read twice.
    QJsonArray rows;
    for (qint64 offset = 0;; offset += kReplyRows) {
        // range works on the query itself, so each page starts from an untouched copy. Its bounds
        // are inclusive: 0 to 999, then 1000 to 1999.
        HostedQuery page = query;
        const HostedResult result = co_await page.range(offset, offset + kReplyRows - 1).execute();
        for (const QJsonValue& row : result.rows)
            rows.append(row);
        // A short page is the last: 2500 rows take pages of 1000, 1000 and 500, while exactly 2000
        // need a third, empty one. This holds only while the service hands out kReplyRows rows at
        // a time; a lower cap there would end the loop after the first page.
        if (result.rows.size() < kReplyRows)
            break;
    }
    co_return rows;
}

// One episode row; the season number comes from the row or from its joined season.
Episode episodeOf(const QJsonObject& row, int seasonNumber)
{
    Episode::Fields fields;
    fields.id = textFormOf(row, QLatin1StringView("episode_id")).value_or(QString());
    fields.episodeNumber = json::requireInt(row, QLatin1StringView("episode_number"));
    fields.seasonNumber = seasonNumber;
    // The fallback title uses the number read above, such as "Episode 7", so that field has to be
    // filled first.
    fields.title = json::optString(row, QLatin1StringView("title"))
                       .value_or(QStringLiteral("Episode %1").arg(fields.episodeNumber));
    fields.url = json::optString(row, QLatin1StringView("stream_url")).value_or(QString());
    // The episode writers fill the plain columns; the TMDB ones win where the database has them.
    fields.thumbnail = tmdbRowImageUrl(json::optString(row, QLatin1StringView("tmdb_still_path")), kPoster);
    if (!fields.thumbnail)
        fields.thumbnail = json::optString(row, QLatin1StringView("thumbnail"));
    fields.description = json::optString(row, QLatin1StringView("tmdb_overview"));
    if (!fields.description)
        fields.description = json::optString(row, QLatin1StringView("description"));
    fields.duration = textFormOf(row, QLatin1StringView("duration"));
    return Episode(std::move(fields));
}

// The series row with its episodes grouped into seasons, both in ascending order.
Series seriesOf(const QJsonObject& row, const QList<Episode>& episodes)
{
    // The map's key order puts the seasons in ascending order, whatever order the episodes came
    // in: seasons 2, 0, 1 come out as 0, 1, 2.
    std::map<int, QList<Episode>> bySeason;
    for (const Episode& episode : episodes)
        bySeason[episode.seasonNumber()].append(episode);
    Series::Fields fields;
    for (auto& [number, list] : bySeason) {
        // Stable, so episodes that share a number keep the order in which the query returned them.
        std::stable_sort(list.begin(), list.end(), [](const Episode& a, const Episode& b) {
            return a.episodeNumber() < b.episodeNumber();
        });
        fields.seasons.append(Season(number, list));
    }
    fields.id = textFormOf(row, QLatin1StringView("series_id")).value_or(QString());
    fields.title = json::optString(row, QLatin1StringView("title")).value_or(QStringLiteral("Unknown"));
    fields.posterUrl = tmdbRowImageUrl(json::optString(row, QLatin1StringView("tmdb_poster_path")), kPoster);
    fields.backdropUrl =
        tmdbRowImageUrl(json::optString(row, QLatin1StringView("tmdb_backdrop_path")), kBackdrop);
    fields.description = json::optString(row, QLatin1StringView("tmdb_overview"));
    fields.releaseYear = textFormOf(row, QLatin1StringView("release_year"));
    fields.rating = textFormOf(row, QLatin1StringView("tmdb_rating"));
    fields.isFavorite = json::optBool(row, QLatin1StringView("is_favorite")).value_or(false);
    return Series(std::move(fields));
}

}  // namespace

OptimizedSearchService::OptimizedSearchService(HostedBackendClient& client) : _supabase(client) {}

// Keeps a to z, digits and underscores in lower case and turns a run of other characters between
// words into one space: "Spider-Man: 2" gives "spider man 2". Accented letters separate too, so
// "Amélie" gives "am lie", which the fallback's wildcard between words still matches. Text with
// none of the kept characters gives an empty string.
QString OptimizedSearchService::_normalizeForSearch(const QString& query)
{
    QString out;
    out.reserve(query.size());
    bool space = false;
    for (const QChar c : query.toLower()) {
        const bool word = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (word) {
            // The space is written only when the next word starts, so none is left at either end.
            if (space && !out.isEmpty())
                out += u' ';
            out += c;
            space = false;
        } else {
            // Anything else, white space included, separates words.
            space = true;
        }
    }
    return out;
}

QString OptimizedSearchService::_escapeSearchPattern(const QString& text)
{
    // The order matters. Backslashes go first, or those added for % and _ would be doubled; the
    // star goes last, or its underscore would be escaped and stand for a literal one. So 5%_a*
    // becomes 5\%\_a_.
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'%', QStringLiteral("\\%"));
    out.replace(u'_', QStringLiteral("\\_"));
    // The filter syntax reads "*" as "%" and has no escape for it; as "any one character" it
    // still finds the titles that hold the star itself.
    out.replace(u'*', u'_');
    return out;
}

Channel OptimizedSearchService::_mapRowToChannel(const QJsonObject& row)
{
    ChannelFields fields;
    fields.id = json::optString(row, QLatin1StringView("channel_id"))
                    .value_or(textFormOf(row, QLatin1StringView("id")).value_or(QString()));
    fields.name = json::optString(row, QLatin1StringView("title")).value_or(QStringLiteral("Unknown"));
    fields.url = json::optString(row, QLatin1StringView("stream_url")).value_or(QString());
    fields.tmdbPosterPath = json::optString(row, QLatin1StringView("tmdb_poster_path"));
    fields.logo = tmdbRowImageUrl(fields.tmdbPosterPath, kPoster);
    if (!fields.logo)
        fields.logo = json::optString(row, QLatin1StringView("logo_url"));
    fields.group = json::optString(row, QLatin1StringView("category"));
    fields.tvgId = json::optString(row, QLatin1StringView("tvg_id"));
    fields.contentType = rowContentType(row);
    fields.description = json::optString(row, QLatin1StringView("tmdb_overview"));
    if (!fields.description)
        fields.description = json::optString(row, QLatin1StringView("description"));
    fields.releaseYear = textFormOf(row, QLatin1StringView("release_year"));
    fields.rating = textFormOf(row, QLatin1StringView("tmdb_rating"));
    if (!fields.rating)
        fields.rating = textFormOf(row, QLatin1StringView("rating"));
    fields.duration = textFormOf(row, QLatin1StringView("duration"));
    fields.cast = json::optString(row, QLatin1StringView("cast"));
    fields.director = json::optString(row, QLatin1StringView("director"));
    fields.tmdbId = json::optInt(row, QLatin1StringView("tmdb_id"));
    fields.tmdbBackdropPath = json::optString(row, QLatin1StringView("tmdb_backdrop_path"));
    fields.tmdbRating = json::optNumber(row, QLatin1StringView("tmdb_rating"));
    fields.isFavorite = false;
    fields.isPremium = true;
    return Channel(fields);
}

// Gives a series the shape of a channel so that both kinds fit in one result list. The url is left
// at its default, as the episode rows, not the series row, are read for streams; the id is the key
// fetchSeriesById takes.
Channel OptimizedSearchService::_mapSeriesRowToChannel(const QJsonObject& row)
{
    ChannelFields fields;
    fields.id = textFormOf(row, QLatin1StringView("series_id")).value_or(QString());
    fields.name = json::optString(row, QLatin1StringView("title")).value_or(QStringLiteral("Unknown"));
    fields.tmdbPosterPath = json::optString(row, QLatin1StringView("tmdb_poster_path"));
    fields.logo = tmdbRowImageUrl(fields.tmdbPosterPath, kPoster);
    fields.group = QStringLiteral("Series");
    fields.isFavorite = json::optBool(row, QLatin1StringView("is_favorite")).value_or(false);
    fields.isPremium = true;
    fields.contentType = ContentType::series;
    fields.description = json::optString(row, QLatin1StringView("tmdb_overview"));
    fields.releaseYear = textFormOf(row, QLatin1StringView("release_year"));
    fields.rating = textFormOf(row, QLatin1StringView("tmdb_rating"));
    fields.tmdbId = json::optInt(row, QLatin1StringView("tmdb_id"));
    fields.tmdbBackdropPath = json::optString(row, QLatin1StringView("tmdb_backdrop_path"));
    fields.tmdbRating = json::optNumber(row, QLatin1StringView("tmdb_rating"));
    return Channel(fields);
}

// The arguments are taken by value because the coroutine can outlive the call expression:
// references could dangle once it has suspended.
QCoro::Task<QList<Channel>> OptimizedSearchService::searchAllContent(QString query, QString userId,
                                                                     std::optional<ContentType> contentType,
                                                                     int offset)
{
    if (query.trimmed().isEmpty())
        co_return QList<Channel>();
    try {
        const QString function = QStringLiteral("search_user_content");
        const QJsonObject params{{QStringLiteral("p_user_id"), userId},
                                 {QStringLiteral("p_search_query"), query.toLower().trimmed()},
                                 {QStringLiteral("p_content_type"),
                                  contentType ? QJsonValue(contentTypeName(*contentType)) : QJsonValue()},
                                 {QStringLiteral("p_limit"), kPageSize},
                                 {QStringLiteral("p_offset"), offset}};
        const QJsonValue answer = co_await _supabase.rpc(function, params);
        // This exception is caught below, so an answer of the wrong shape leads to the fallback
        // just as a failed request does.
        if (!answer.isArray())
            throw ParseException(QStringLiteral("the search answered no list"));
        QList<Channel> items;
        for (const QJsonValue& row : answer.toArray()) {
            // One bad entry discards the rows mapped so far; the fallback then answers for the
            // whole page.
            if (!row.isObject())
                throw ParseException(QStringLiteral("a search result is not a row"));
            items.append(_mapRowToChannel(row.toObject()));
        }
        // An empty list is a valid answer and does not start the fallback.
        co_return items;
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ RPC search failed: " + errorText(e);
    }
    // Reached only after a failure. It stands outside the handler because co_await is not allowed
    // in a catch block.
    qCDebug(lcCatalogue).noquote() << "🔄 Using fallback search method";
    co_return co_await _fallbackSearch(query, userId, contentType, offset);
}

// Searches user_playlists and, unless another kind was asked for, series_metadata, and joins the
// rows with the catalogue first. It asks for up to kPageSize catalogue rows plus kSeriesRows
// series rows, so the result can be longer than one page. Failures are not caught here but passed
// on to the caller of searchAllContent.
QCoro::Task<QList<Channel>> OptimizedSearchService::_fallbackSearch(QString query, QString userId,
                                                                    std::optional<ContentType> contentType,
                                                                    int offset)
{
    // A query without one searchable character would become "%%" and match every row.
    const QString normalized = _normalizeForSearch(query);
    if (normalized.isEmpty())
        co_return QList<Channel>();
    // Escaping comes before the spaces become wildcards, or those would be escaped too: "star_x
    // two" gives %star\_x%two%. The words must occur in this order, with anything between them.
    const QString pattern = u'%' + _escapeSearchPattern(normalized).replace(u' ', u'%') + u'%';

    HostedQuery catalogue = _supabase.from(QStringLiteral("user_playlists"))
                                .select()
                                .eq(kUserId, userId)
                                .eq(QStringLiteral("is_active"), true);
    // Asked for one kind, the catalogue rows are of that kind only (series rows included).
    if (contentType)
        catalogue.eq(QStringLiteral("content_type"), contentTypeName(*contentType));
    catalogue
        .orFilter(
            ilikeAny({QStringLiteral("title"), QStringLiteral("cast"), QStringLiteral("director")}, pattern))
        .range(offset, offset + kPageSize - 1);
    // A QCoro task starts running when it is called, so this request is already under way while
    // the series query is built.
    QCoro::Task<HostedResult> catalogueRows = catalogue.execute();

    std::optional<QCoro::Task<HostedResult>> seriesRows;
    // An empty contentType means all kinds, so both tables are asked; for vod, only the catalogue
    // is.
    if (!contentType || contentType == ContentType::series) {
        seriesRows.emplace(
            _supabase.from(QStringLiteral("series_metadata"))
                .select()
                .eq(kUserId, userId)
                .eq(QStringLiteral("is_active"), true)
                .orFilter(ilikeAny({QStringLiteral("title"), QStringLiteral("tmdb_overview")}, pattern))
                .range(0, kSeriesRows - 1)
                .execute());
    }

    // Both queries run at once; each is awaited to its end before a failure is passed on.
    std::exception_ptr failure;
    HostedResult items;
    HostedResult series;
    try {
        items = co_await catalogueRows;
    } catch (...) {
        failure = std::current_exception();
    }
    if (seriesRows) {
        try {
            series = co_await *seriesRows;
        } catch (...) {
            // When both fail, the catalogue's error is the one reported.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    QList<Channel> out;
    out.reserve(items.rows.size() + series.rows.size());
    for (const QJsonValue& row : items.rows)
        out.append(_mapRowToChannel(row.toObject()));
    for (const QJsonValue& row : series.rows)
        out.append(_mapSeriesRowToChannel(row.toObject()));
    co_return out;
}

QCoro::Task<QStringList> OptimizedSearchService::getSearchSuggestions(QString query, QString userId)
{
    if (query.trimmed().size() < 2)
        co_return QStringList();
    const QString lowered = query.toLower();
    try {
        const QString function = QStringLiteral("get_search_suggestions");
        const QJsonObject params{{QStringLiteral("p_user_id"), userId},
                                 {QStringLiteral("p_query"), lowered},
                                 {QStringLiteral("p_limit"), kSuggestionLimit}};
        const QJsonValue answer = co_await _supabase.rpc(function, params);
        if (!answer.isArray())
            throw ParseException(QStringLiteral("the suggestions answered no list"));
        QStringList suggestions;
        for (const QJsonValue& element : answer.toArray()) {
            // The function may answer plain values or objects. In an object, suggestion is taken
            // first, then title, then the text of the whole object.
            if (!element.isObject()) {
                suggestions << json::textForm(element);
                continue;
            }
            const QJsonObject object = element.toObject();
            const auto text = textFormOf(object, QLatin1StringView("suggestion"));
            suggestions << text.value_or(
                textFormOf(object, QLatin1StringView("title")).value_or(json::textForm(element)));
        }
        co_return suggestions;
    } catch (const std::exception& e) {
        // Execution goes on to the table query below; an error there is not caught and reaches the
        // caller.
        qCWarning(lcCatalogue).noquote() << "❌ Suggestion search failed: " + errorText(e);
    }
    // A plain filter value runs to the end of its parameter, so the prefix pattern needs no
    // quoting; it ends with "%" and so can never read as a quoted value.
    const HostedResult rows = co_await _supabase.from(QStringLiteral("user_playlists"))
                                  .select(QStringLiteral("title"))
                                  .eq(kUserId, userId)
                                  .ilike(QStringLiteral("title"), _escapeSearchPattern(lowered) + u'%')
                                  .limit(kSuggestionLimit)
                                  .execute();
    // A star went out as "any one character": titles that only matched that way are dropped.
    const bool starred = lowered.contains(u'*');
    QStringList titles;
    QSet<QString> seen;
    for (const QJsonValue& row : rows.rows) {
        const QString title = row.toObject().value(QStringLiteral("title")).toString();
        // For "m*a" the pattern m_a% also finds "mia"; only titles that really start with "m*a"
        // stay.
        if (starred && !title.toLower().startsWith(lowered))
            continue;
        // Several rows can share a title; the first keeps its place. Duplicates are dropped after
        // the limit was applied, so fewer than kSuggestionLimit titles may remain.
        if (!seen.contains(title)) {
            seen.insert(title);
            titles << title;
        }
    }
    co_return titles;
}

QCoro::Task<std::optional<Series>> OptimizedSearchService::fetchSeriesById(QString seriesId, QString userId)
{
    // One handler covers both queries and the mapping: if a later page fails, the answer is
    // nullopt and not a series with half its episodes. The caller cannot tell a failure from a
    // missing series; the log line is the only trace.
    try {
        const QJsonObject row = co_await _supabase.from(QStringLiteral("series_metadata"))
                                    .select()
                                    .eq(kUserId, userId)
                                    .eq(kSeriesId, seriesId)
                                    .single();
        // The two order calls give readAllPages the steady order its paging relies on.
        const HostedQuery episodeRows = _supabase.from(QStringLiteral("series_episodes"))
                                            .select()
                                            .eq(kUserId, userId)
                                            .eq(kSeriesId, seriesId)
                                            .order(QStringLiteral("season_number"))
                                            .order(QStringLiteral("episode_number"));
        const QJsonArray rows = co_await readAllPages(episodeRows);
        QList<Episode> episodes;
        for (const QJsonValue& value : rows) {
            const QJsonObject episode = value.toObject();
            // Here the season number is a column of the episode row; fetchSeriesByTitle takes it
            // from the joined season.
            episodes.append(
                episodeOf(episode, json::requireInt(episode, QLatin1StringView("season_number"))));
        }
        co_return seriesOf(row, episodes);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "Error fetching series by ID: " + errorText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Series>> OptimizedSearchService::fetchSeriesByTitle(QString title, QString userId)
{
    try {
        const std::optional<QJsonObject> row = co_await _supabase.from(QStringLiteral("series_metadata"))
                                                   .select()
                                                   .eq(kUserId, userId)
                                                   .eq(QStringLiteral("title"), title)
                                                   .maybeSingle();
        // No match is an ordinary outcome here, logged at debug level and kept apart from the
        // warning for real failures.
        if (!row) {
            qCDebug(lcCatalogue).noquote() << "Series not found by title: " + title;
            co_return std::nullopt;
        }
        const QJsonValue id = row->value(kSeriesId);
        // An id that reads as an integer is sent as a number, another one as text.
        const auto number = json::toInt(id);
        // Episodes are tied to the series through their season. The inner join drops episodes
        // whose season does not match the filter on series_id; without it they would stay in the
        // result with an empty season. It also nests the season number in each row.
        const HostedQuery episodeRows =
            _supabase.from(QStringLiteral("series_episodes"))
                .select(QStringLiteral("*, series_seasons!inner(series_id, season_number)"))
                .eq(QStringLiteral("series_seasons.series_id"),
                    number ? QVariant(*number) : QVariant(json::textForm(id)))
                .order(QStringLiteral("series_seasons(season_number)"))
                .order(QStringLiteral("episode_number"));
        const QJsonArray rows = co_await readAllPages(episodeRows);
        QList<Episode> episodes;
        for (const QJsonValue& value : rows) {
            const QJsonObject episode = value.toObject();
            const QJsonObject season = episode.value(QStringLiteral("series_seasons")).toObject();
            episodes.append(episodeOf(episode, json::requireInt(season, QLatin1StringView("season_number"))));
        }
        co_return seriesOf(*row, episodes);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "Error fetching series by title: " + errorText(e);
    }
    co_return std::nullopt;
}

}  // namespace zuvelo
