/*
 * Answers questions about a series from its loaded seasons, using the server's counts while the
 * episodes are not there. Stepping to a neighbour finds the episode by id within its season, then
 * crosses to another season by number rather than by list position. Watch ids come from the series
 * title and the episode's numbers, and formerWatchKey() gives the key based on the episode's own
 * id. The JSON methods hand the seasons on to Season, which hands the episodes on to Episode.
 */
#include "domain/entities/series.h"

#include "core/utils/json_fields.h"
#include "core/utils/series_key.h"

#include <QJsonArray>

namespace zuvelo {

namespace {

using L = QLatin1StringView;

// An empty value leaves the field alone, so copyWith() can set or change a field but not clear it.
template <typename T> void replace(std::optional<T>& field, const std::optional<T>& value)
{
    if (value)
        field = value;
}

// Only the presence of the list is tested, so an empty list still wins over the text. "Drama, ,
// Crime" gives "Drama", an empty piece and "Crime"; a text that is present but empty gives one
// empty piece.
std::optional<QStringList> splitList(const std::optional<QStringList>& list,
                                     const std::optional<QString>& text)
{
    if (list)
        return list;
    if (!text)
        return std::nullopt;
    QStringList pieces = text->split(u',');
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

}  // namespace

Series Series::copyWith(const Changes& changes) const
{
    // Starting from all fields carries over those that Changes does not offer, such as the id, so
    // the result equals this series.
    Fields fields = m_fields;
    if (changes.seasons)
        fields.seasons = *changes.seasons;
    replace(fields.posterUrl, changes.posterUrl);
    replace(fields.backdropUrl, changes.backdropUrl);
    replace(fields.description, changes.description);
    replace(fields.releaseYear, changes.releaseYear);
    replace(fields.rating, changes.rating);
    replace(fields.xtreamEpisodeCount, changes.xtreamEpisodeCount);
    replace(fields.xtreamSeasonCount, changes.xtreamSeasonCount);
    return Series(std::move(fields));
}

int Series::totalEpisodes() const
{
    const auto& seasons = m_fields.seasons;
    const auto& reported = m_fields.xtreamEpisodeCount;
    if (seasons.isEmpty() && reported)
        return *reported;
    // The first episode of the first season speaks for the whole series: a placeholder there means
    // the lists do not show the real number. Without a reported count the placeholders themselves
    // are summed below.
    if (reported && !seasons.isEmpty() && !seasons.first().episodes().isEmpty() &&
        seasons.first().episodes().first().isPlaceholder())
        return *reported;
    qsizetype sum = 0;
    for (const Season& season : seasons)
        sum += season.episodes().size();
    // Seasons that hold no episodes sum to 0, which falls back to the reported count.
    return sum > 0 ? int(sum) : reported.value_or(0);
}

int Series::totalSeasons() const
{
    if (!m_fields.seasons.isEmpty())
        return int(m_fields.seasons.size());
    return m_fields.xtreamSeasonCount.value_or(0);
}

// The pointer leads into this series' own list, so it must not outlive the series. When two
// seasons share a number, the first is returned.
const Season* Series::seasonNumbered(int number) const
{
    for (const Season& season : m_fields.seasons) {
        if (season.seasonNumber() == number)
            return &season;
    }
    return nullptr;
}

// Needs at least one season, since first() may not be called on an empty list; neighbour() checks
// this beforehand.
const Season& Series::seasonOf(const Episode& episode) const
{
    const Season* season = seasonNumbered(episode.seasonNumber());
    return season ? *season : m_fields.seasons.first();
}

std::optional<Episode> Series::neighbour(const Episode& episode, int step) const
{
    if (m_fields.seasons.isEmpty())
        return std::nullopt;
    const QList<Episode>& episodes = seasonOf(episode).episodes();
    // The search uses Episode's equality, so it goes by id, and of several episodes with the same
    // id the first is taken as the position.
    const qsizetype at = episodes.indexOf(episode);
    if (at < 0)
        return std::nullopt;
    if (at + step >= 0 && at + step < episodes.size())
        return episodes.at(at + step);
    // Past the end of its season: the season numbered one further, entered from the near end.
    const Season* other = seasonNumbered(episode.seasonNumber() + step);
    // A gap in the numbers ends the walk: with seasons 1 and 3 only, the last episode of season 1
    // has no next one. An adjacent season without episodes ends it too and is not skipped.
    if (!other || other->episodes().isEmpty())
        return std::nullopt;
    return step > 0 ? other->episodes().first() : other->episodes().last();
}

QString episodeListingName(const QString& seriesTitle, const QString& episodeTitle)
{
    // Providers often name an episode after its series ("Silent Harbor S01 E02"): the series
    // name is not said twice. A longer word that merely starts alike ("Harbor" / "Harborside")
    // is not the name.
    const QString show = seriesTitle.trimmed();
    // An empty name must be ruled out because every title starts with it. The sizes are compared
    // before at() because a title equal to the name has no character at that index. With the
    // series "Harbor", "Harbor: Part 1" stays as it is, while "Part 1" becomes "Harbor - Part 1".
    if (!show.isEmpty() && episodeTitle.startsWith(show, Qt::CaseInsensitive) &&
        (episodeTitle.size() == show.size() || !episodeTitle.at(show.size()).isLetterOrNumber()))
        return episodeTitle;
    return seriesTitle + QStringLiteral(" - ") + episodeTitle;
}

// Neither the series id nor the episode's own id goes in, so sources that differ in those but
// agree on title and numbers share one watch id.
QString Series::watchId(const Episode& episode) const
{
    return episodeIdentity(m_fields.title, episode.seasonNumber(), episode.episodeNumber());
}

QString Series::watchName(const Episode& episode) const
{
    return episodeListingName(m_fields.title, episode.title());
}

// The name is put together here because watchName() leaves the series title out when the episode
// title already starts with it, which would not match the saved entries.
std::optional<FormerWatchKey> Series::formerWatchKey(const Episode& episode) const
{
    if (episode.id().isEmpty() || episode.id() == watchId(episode))
        return std::nullopt;
    // Entries under a former id were saved with the series name always in front.
    return FormerWatchKey{episode.id(), m_fields.title + QStringLiteral(" - ") + episode.title()};
}

std::optional<Episode> Series::getNextEpisode(const Episode& episode) const
{
    return neighbour(episode, 1);
}

std::optional<Episode> Series::getPreviousEpisode(const Episode& episode) const
{
    return neighbour(episode, -1);
}

std::optional<QStringList> Series::bestCast() const
{
    return splitList(m_fields.castJson, m_fields.cast);
}

std::optional<QStringList> Series::bestGenres() const
{
    return splitList(m_fields.genresJson, m_fields.genre);
}

Series Series::fromJson(const QJsonObject& json)
{
    QList<Season> seasons;
    // A season that cannot be read throws, so a series is never returned with part of its seasons.
    for (const QJsonValue& element : json::requireArray(json, L("seasons")))
        seasons.append(Season::fromJson(json::elementObject(element, L("seasons"))));
    // A missing favourite mark reads as false, but the counts stay empty rather than 0, because
    // totalEpisodes() and totalSeasons() treat an empty count as not reported.
    return Series(Fields{
        .id = json::requireString(json, L("id")),
        .title = json::requireString(json, L("title")),
        .seasons = std::move(seasons),
        .posterUrl = json::optString(json, L("posterUrl")),
        .backdropUrl = json::optString(json, L("backdropUrl")),
        .description = json::optString(json, L("description")),
        .releaseYear = json::optString(json, L("releaseYear")),
        .rating = json::optString(json, L("rating")),
        .genre = json::optString(json, L("genre")),
        .cast = json::optString(json, L("cast")),
        .isFavorite = json::optBool(json, L("isFavorite")).value_or(false),
        .xtreamEpisodeCount = json::optInt(json, L("xtreamEpisodeCount")),
        .xtreamSeasonCount = json::optInt(json, L("xtreamSeasonCount")),
        .tmdbVoteCount = json::optInt(json, L("tmdbVoteCount")),
        .castJson = json::optStringList(json, L("castJson")),
        .genresJson = json::optStringList(json, L("genresJson")),
        .tmdbOverview = json::optString(json, L("tmdbOverview")),
    });
}

// Uses the same keys as fromJson(), so a new field needs an entry in both to survive being stored
// and read back.
QJsonObject Series::toJson() const
{
    QJsonArray seasons;
    for (const Season& season : m_fields.seasons)
        seasons.append(season.toJson());
    return QJsonObject{
        {L("id"), id()},
        {L("title"), title()},
        {L("seasons"), seasons},
        {L("posterUrl"), json::orNull(posterUrl())},
        {L("backdropUrl"), json::orNull(backdropUrl())},
        {L("description"), json::orNull(description())},
        {L("releaseYear"), json::orNull(releaseYear())},
        {L("rating"), json::orNull(rating())},
        {L("genre"), json::orNull(genre())},
        {L("cast"), json::orNull(cast())},
        {L("isFavorite"), isFavorite()},
        {L("xtreamEpisodeCount"), json::orNull(xtreamEpisodeCount())},
        {L("xtreamSeasonCount"), json::orNull(xtreamSeasonCount())},
        {L("tmdbVoteCount"), json::orNull(tmdbVoteCount())},
        {L("castJson"), json::orNull(castJson())},
        {L("genresJson"), json::orNull(genresJson())},
        {L("tmdbOverview"), json::orNull(tmdbOverview())},
    };
}

}  // namespace zuvelo
