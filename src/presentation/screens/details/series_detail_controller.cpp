/*
 * Drives the page of one series: it holds the record, the chosen season's index and the load and
 * save flags, and works out the lists and facts for QML from them. setSeries stores a record and
 * starts fetchEpisodes when it has no seasons; the answer is merged in, or its error is kept for
 * the page. playEpisode leads to runPlay, which waits for a resume plan and then emits resumeAsked
 * or calls openEpisode. An episode index counts in the order shownSeason gives, so episodes and
 * episodeAt both go through it. The coroutines hold a QPointer and test it after their co_await,
 * before touching a member.
 */
#include "presentation/screens/details/series_detail_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/details/detail_rules.h"
#include "presentation/screens/details/detail_services.h"
#include "presentation/screens/details/item_detail_controller.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QPointer>

#include <algorithm>

namespace zuvelo {
namespace {

// Leaves the key out for a missing or empty value, so the page tests for one case, an absent key,
// and never meets an empty text.
void put(QVariantMap& map, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        map.insert(QString::fromLatin1(key), *value);
}

bool isAddress(const std::optional<QString>& url)
{
    return url && !url->isEmpty() && url->startsWith(QLatin1StringView("http"));
}

}  // namespace

SeriesDetailController::SeriesDetailController(QObject* parent)
    : SeriesDetailController(RootInstance<DetailsContext>::get(), parent)
{}

SeriesDetailController::SeriesDetailController(DetailsContext* context, QObject* parent)
    : QObject(parent),
      m_context(context)
{
    // The context may be null, so the methods that use it test it first. The notifier is known
    // here only as a QObject, hence the connection by signal name, which is looked up at run time.
    if (m_context) {
        if (QObject* notifier = m_context->services().changeNotifier())
            connect(notifier, SIGNAL(changed()), this, SIGNAL(favoriteChanged()));
    }
}

QVariant SeriesDetailController::series() const
{
    return m_series ? QVariant::fromValue(*m_series) : QVariant();
}

void SeriesDetailController::setSeries(const QVariant& series)
{
    // The type must match exactly, because the cast below reads the variant's raw storage as a
    // Series. On a mismatch the series already shown stays untouched.
    if (series.metaType() != QMetaType::fromType<Series>()) {
        qCWarning(lcUi).noquote() << "⚠️ Series page: the argument must be a series record";
        return;
    }
    m_series = *static_cast<const Series*>(series.constData());
    // Reset before the signals go out: a listener that reads episodes at once must not use the old
    // index on the new series.
    m_selectedSeasonIndex = 0;
    emit seriesChanged();
    emit selectionChanged();
    emit favoriteChanged();
    if (m_series->seasons().isEmpty())
        fetchEpisodes();
}

std::optional<Season> SeriesDetailController::shownSeason(const Series& series, int index)
{
    if (index < 0 || index >= series.seasons().size())
        return std::nullopt;
    const Season& season = series.seasons()[index];
    const QList<Episode>& episodes = season.episodes();
    // Only the two ends are compared to tell a descending list. Numbers 3, 2, 1 are sorted to 1,
    // 2, 3, while 1, 3, 2 stays as stored because 1 is not above 2.
    if (episodes.isEmpty() || episodes.first().episodeNumber() <= episodes.last().episodeNumber())
        return season;
    // Sorts a copy, as the stored series is const; the stable sort keeps episodes with equal
    // numbers in their stored order.
    QList<Episode> sorted = episodes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Episode& a, const Episode& b) {
        return a.episodeNumber() < b.episodeNumber();
    });
    return Season(season.seasonNumber(), std::move(sorted), season.posterUrl());
}

QString SeriesDetailController::fetchId(const QString& seriesId)
{
    // "xtream_series_42" gives "42"; an id without the prefix, such as "42", passes unchanged.
    static const QLatin1StringView prefix("xtream_series_");
    return seriesId.startsWith(prefix) ? seriesId.mid(prefix.size()) : seriesId;
}

Series SeriesDetailController::merged(const Series& current, const Series& fetched)
{
    const std::optional<QString> poster =
        isAddress(fetched.posterUrl()) ? fetched.posterUrl() : current.posterUrl();
    std::optional<QString> backdrop =
        isAddress(fetched.backdropUrl()) ? fetched.backdropUrl() : current.backdropUrl();
    // The poster stands in only when neither record has a backdrop at all; facts makes the same
    // choice again for an empty one.
    if (!backdrop)
        backdrop = poster;
    // The fetched record is the base, so apart from these two pictures nothing of the current one
    // is carried over.
    return fetched.copyWith({.posterUrl = poster, .backdropUrl = backdrop});
}

QVariantMap SeriesDetailController::facts() const
{
    if (!m_series)
        return {};
    const Series& s = *m_series;
    QVariantMap map{{QStringLiteral("title"), s.title()}};
    // Once the episodes could not be loaded, an unknown count is left out rather than shown as 0.
    if (s.totalSeasons() > 0 || !m_hasEpisodeError)
        map.insert(QStringLiteral("seasons"), s.totalSeasons());
    if (s.totalEpisodes() > 0 || !m_hasEpisodeError)
        map.insert(QStringLiteral("episodes"), s.totalEpisodes());
    put(map, "releaseYear", s.releaseYear());
    // "year" may come from the title when the record has none, whereas "releaseYear" above holds
    // the record's own value only.
    if (const auto year = s.releaseYear())
        map.insert(QStringLiteral("year"), *year);
    else if (const QString inTitle = DetailRules::yearInName(s.title()); !inTitle.isEmpty())
        map.insert(QStringLiteral("year"), inTitle);
    if (const auto rating = s.rating(); rating && !rating->isEmpty()) {
        // A rating that does not read as a number still gives its text and a colour; only the
        // numeric "rating" key is left out.
        bool ok = false;
        const double value = DetailRules::ratingValue(*rating, &ok);
        map.insert(QStringLiteral("ratingText"), *rating);
        map.insert(QStringLiteral("ratingColor"), DetailRules::ratingColor(value));
        if (ok)
            map.insert(QStringLiteral("rating"), value);
    }
    if (const auto votes = s.tmdbVoteCount())
        map.insert(QStringLiteral("votes"), DetailRules::voteCountText(*votes));
    put(map, "genre", s.genre());
    if (const auto genres = s.bestGenres(); genres && !genres->isEmpty())
        map.insert(QStringLiteral("genres"), genres->mid(0, 3));
    if (const auto cast = s.bestCast(); cast && !cast->isEmpty())
        map.insert(QStringLiteral("cast"), cast->mid(0, 6));
    if (const auto overview = s.tmdbOverview(); overview && !overview->isEmpty())
        map.insert(QStringLiteral("synopsis"), *overview);
    else
        put(map, "synopsis", s.description());
    put(map, "poster", s.posterUrl());
    if (const auto backdrop = s.backdropUrl(); backdrop && !backdrop->isEmpty())
        map.insert(QStringLiteral("backdrop"), *backdrop);
    else
        put(map, "backdrop", s.posterUrl());
    return map;
}

QVariantList SeriesDetailController::seasons() const
{
    QVariantList list;
    if (m_series) {
        for (const Season& season : m_series->seasons())
            list.append(QVariantMap{{QStringLiteral("number"), season.seasonNumber()}});
    }
    return list;
}

QVariantList SeriesDetailController::episodes() const
{
    QVariantList list;
    const auto season = m_series ? shownSeason(*m_series, m_selectedSeasonIndex) : std::nullopt;
    if (!season)
        return list;
    for (const Episode& episode : season->episodes()) {
        QVariantMap map{{QStringLiteral("id"), episode.id()},
                        {QStringLiteral("title"), episode.title()},
                        {QStringLiteral("number"), episode.episodeNumber()}};
        put(map, "thumbnail", episode.thumbnail());
        put(map, "description", episode.description());
        put(map, "duration", episode.duration());
        put(map, "releaseDate", episode.releaseDate());
        list.append(map);
    }
    return list;
}

bool SeriesDetailController::isFavorite() const
{
    return m_context && m_series && m_context->services().isFavorite(m_series->id());
}

void SeriesDetailController::selectSeason(int index)
{
    if (!m_series || index < 0 || index >= m_series->seasons().size() || index == m_selectedSeasonIndex)
        return;
    m_selectedSeasonIndex = index;
    emit selectionChanged();
}

void SeriesDetailController::retry()
{
    if (m_series)
        fetchEpisodes();
}

QCoro::Task<> SeriesDetailController::fetchEpisodes()
{
    // A running fetch blocks a second one. Callers make sure that m_series is set, since it is
    // dereferenced below without a test.
    if (m_loading || !m_context)
        co_return;
    QPointer<SeriesDetailController> self(this);
    m_loading = true;
    // The old error is cleared before loadingChanged, which also announces the two error
    // properties, so the page drops the message as loading starts.
    m_hasEpisodeError = false;
    m_episodeError.clear();
    emit loadingChanged();
    const QString id = fetchId(m_series->id());
    std::optional<Series> fetched;
    QString failure;
    try {
        fetched = co_await m_context->services().fetchSeriesEpisodes(id);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;  // the page closed: the answer is dropped
    m_loading = false;
    // fetched stays empty after an exception, so an error with no text still counts as a failure.
    // The flag is set before seriesChanged because facts reads it to decide about zero counts.
    if (!failure.isEmpty() || !fetched) {
        m_hasEpisodeError = true;
        m_episodeError = failure;
        // Offline the page still tells the series' size, as the catalogue knows it.
        const SeriesCounts known = m_context->services().knownCounts(m_series->id());
        // The catalogue's counts fill gaps only: with 0 seasons in the record and 3 known, 3 is
        // set; with 2 in the record, nothing changes.
        Series::Changes counts;
        if (m_series->totalSeasons() == 0 && known.seasons > 0)
            counts.xtreamSeasonCount = known.seasons;
        if (m_series->totalEpisodes() == 0 && known.episodes > 0)
            counts.xtreamEpisodeCount = known.episodes;
        m_series = m_series->copyWith(counts);
        emit seriesChanged();
    } else {
        m_series = merged(*m_series, *fetched);
        emit seriesChanged();
        // The episodes list is announced by selectionChanged, so new episodes need this signal
        // even though the index stayed the same.
        emit selectionChanged();
    }
    emit loadingChanged();
}

std::optional<Episode> SeriesDetailController::episodeAt(int index) const
{
    const auto season = m_series ? shownSeason(*m_series, m_selectedSeasonIndex) : std::nullopt;
    if (!season || index < 0 || index >= season->episodes().size())
        return std::nullopt;
    return season->episodes()[index];
}

void SeriesDetailController::playEpisode(int index)
{
    // Proves that the index has an episode, which runPlay relies on when it dereferences
    // episodeAt.
    if (m_context && episodeAt(index))
        runPlay(index);
}

QCoro::Task<> SeriesDetailController::runPlay(int index)
{
    QPointer<SeriesDetailController> self(this);
    const Episode episode = *episodeAt(index);
    const QString id = episode.id();
    // Under the id the player saves it by, whichever road the series came by. Named values:
    // GCC 12 destroys a temporary argument of a coroutine call twice.
    QString watchId = m_series->watchId(episode);
    std::optional<FormerWatchKey> former = m_series->formerWatchKey(episode);
    const ResumePlan plan =
        co_await resumePlanOf(m_context->services(), std::move(watchId), std::move(former));
    // The season or the series may have changed during the wait. If row 2 now holds another
    // episode id, or none, the plan belongs to something no longer shown and is dropped.
    if (!self || !episodeAt(index) || episodeAt(index)->id() != id)
        co_return;
    if (plan.ask) {
        // Nothing is opened on this path; the page goes on by calling openEpisode with the index
        // and the chosen start.
        emit resumeAsked(index, plan.position, plan.total, m_series->watchName(episode));
        co_return;
    }
    openEpisode(index, plan.start ? QVariant(*plan.start) : QVariant());
}

void SeriesDetailController::openEpisode(int index, const QVariant& start)
{
    // Looked up again because QML can call this directly with any index.
    const auto episode = episodeAt(index);
    if (!m_context || !episode)
        return;
    qCDebug(lcUi).noquote() << "▶️ Series page: playing" << episode->title() << "from" << start;
    m_context->navigator().push(QString::fromLatin1(Routes::player),
                                QVariantMap{{QStringLiteral("episode"), QVariant::fromValue(*episode)},
                                            {QStringLiteral("series"), QVariant::fromValue(*m_series)},
                                            {QStringLiteral("type"), QStringLiteral("episode")},
                                            {QStringLiteral("startPosition"),
                                             start.isNull() ? QVariant() : QVariant(start.toInt())}});
}

void SeriesDetailController::addToMyList()
{
    if (!m_context || !m_series || m_saving)
        return;
    // An already saved series is reported as such and never reaches the toggle call. m_saving
    // above does the same for a second press while the first is still being stored.
    if (isFavorite()) {
        emit myListSaved(true, true);
        return;
    }
    runAddToMyList();
}

QCoro::Task<> SeriesDetailController::runAddToMyList()
{
    QPointer<SeriesDetailController> self(this);
    m_saving = true;
    const FavoriteOutcome outcome = co_await toggleFavoriteOf(m_context->services(), m_series->id());
    if (!self)
        co_return;
    // Cleared before the signals, so a handler may call addToMyList again at once.
    m_saving = false;
    emit favoriteChanged();
    emit myListSaved(outcome.ok, false);
}

}  // namespace zuvelo
