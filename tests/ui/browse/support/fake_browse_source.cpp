/*
 * Supplies one shared browse source to both C++ and QML, and registers it with the services the
 * screens look up when the application starts. Tests fill its item and series lists, and the
 * searches and fetches then answer from those same lists. Slow answers are driven by the test:
 * refreshes wait for a signal, and held hosted searches poll until their query is released.
 * Recorded calls and pushes share one notification, while changes to the catalogue use another.
 */
#include "fake_browse_source.h"

#include "app/qml/screen_registry.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/tv/tv_services.h"

#include <QCoreApplication>
#include <QUrl>
#include <QThread>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

// The browse screens, the TV twins and the page registry reach their services through the
// root's instances; a harness has no root, so it gets them here.
void provideBrowseServices()
{
    using namespace zuvelo;
    RootInstance<BrowseSource>::set(&FakeBrowseSource::instance());
    // The two services below are created only when none is registered, so an instance set earlier
    // is kept; the browse source is always replaced.
    if (!RootInstance<TVServices>::get())
        RootInstance<TVServices>::set(new TVServices(nullptr, nullptr, QCoreApplication::instance()));
    if (!RootInstance<ScreenRegistry>::get())
        RootInstance<ScreenRegistry>::set(new ScreenRegistry(
            {{QStringLiteral("MovieDetailScreen"), QUrl::fromLocalFile(QStringLiteral(ZUVELO_BROWSE_STUB_PAGE))}}));
}

}  // namespace

// Qt runs this from the QCoreApplication constructor, so the application object already exists to
// serve as parent for the objects made here.
Q_COREAPP_STARTUP_FUNCTION(provideBrowseServices)

namespace zuvelo {

FakeBrowseSource& FakeBrowseSource::instance()
{
    // Created on first use and parented to the application, which deletes it; callers must not
    // delete it themselves.
    static auto* source = new FakeBrowseSource(QCoreApplication::instance());
    return *source;
}

FakeBrowseSource* FakeBrowseSource::create(QQmlEngine*, QJSEngine*)
{
    // Without explicit C++ ownership the QML engine would take over the object its singleton
    // factory returns and delete it along with the engine, although C++ still holds it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void FakeBrowseSource::reset()
{
    m_channels.clear();
    m_series.clear();
    m_loading = false;
    m_error.clear();
    m_seriesState = 0;
    m_loadingMoreSeries = false;
    m_moreSeries = true;
    m_userId = QStringLiteral("user-1");
    m_recent.clear();
    m_failing.clear();
    m_holdHosted = false;
    m_suggestionAnswers.clear();
    m_calls.clear();
    m_pushes.clear();
    // Clearing the hold flag does not wake searches that are already waiting, because their loop
    // looks only at the released queries. Releasing them last means they resume with the failures
    // cleared and the items gone, so they return an empty list unless the test has added new items
    // by then.
    releaseHosted();
    emit changed();
    emit recorded();
}

void FakeBrowseSource::record(const QString& call)
{
    m_calls.append(call);
    emit recorded();
}

void FakeBrowseSource::setChannels(QList<Channel> channels)
{
    m_channels = std::move(channels);
    emit changed();
}

void FakeBrowseSource::setSeries(QList<Series> series)
{
    m_series = std::move(series);
    emit changed();
}

void FakeBrowseSource::addItem(const QVariantMap& map)
{
    const auto text = [&map](const char* key) -> std::optional<QString> {
        // A missing key and an empty string both count as absent here, so an empty id or name also
        // gets its default.
        const QString value = map.value(QLatin1String(key)).toString();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    ChannelFields fields;
    // The default id uses the current list size: the third item added without an id becomes "x2".
    fields.id = text("id").value_or(QStringLiteral("x") + QString::number(m_channels.size()));
    // The name falls back to the id, so an item given only an id can still be found by searching
    // for it.
    fields.name = text("name").value_or(fields.id);
    fields.url = QStringLiteral("http://iptv.test/") + fields.id + QStringLiteral(".ts");
    fields.group = text("group");
    fields.logo = text("logo");
    if (const auto type = text("type"))
        fields.contentType = contentTypeFromName(*type);
    fields.tmdbPosterPath = text("posterPath");
    fields.rating = text("rating");
    fields.releaseYear = text("year");
    fields.duration = text("duration");
    QList<Channel> list = m_channels;
    list.append(Channel(fields));
    setChannels(std::move(list));
}

void FakeBrowseSource::generateMovies(int count, const QString& group)
{
    QList<Channel> list = m_channels;
    for (int i = 0; i < count; ++i) {
        ChannelFields fields;
        // Ids count on from the whole list while names restart at 0. With 3 items present, a call
        // for 2 movies adds ids "m3" and "m4", named "Movie 0" and "Movie 1", so repeated calls do
        // not reuse an id.
        fields.id = QStringLiteral("m") + QString::number(list.size());
        fields.name = QStringLiteral("Movie ") + QString::number(i);
        fields.url = QStringLiteral("http://iptv.test/movie/") + fields.id + QStringLiteral(".mp4");
        if (!group.isEmpty())
            fields.group = group;
        fields.contentType = ContentType::vod;
        list.append(Channel(fields));
    }
    // The list is set once after the loop, so listeners get one change signal however many movies
    // were made.
    setChannels(std::move(list));
}

void FakeBrowseSource::addSeries(const QVariantMap& map)
{
    const auto text = [&map](const char* key) -> std::optional<QString> {
        // Unlike in addItem(), only a missing key counts as absent; an empty string that is
        // present is kept as the value.
        if (!map.contains(QLatin1String(key)))
            return std::nullopt;
        return map.value(QLatin1String(key)).toString();
    };
    Series::Fields fields;
    fields.title = text("title").value_or(QStringLiteral("Series"));
    // The id falls back to the title, so two series added without either would share the id
    // "Series".
    fields.id = text("id").value_or(fields.title);
    fields.genre = text("genre");
    if (map.contains(QStringLiteral("genres")))
        fields.genresJson = map.value(QStringLiteral("genres")).toStringList();
    fields.releaseYear = text("year");
    fields.rating = text("rating");
    fields.posterUrl = text("poster");
    if (map.contains(QStringLiteral("seasons")))
        fields.xtreamSeasonCount = map.value(QStringLiteral("seasons")).toInt();
    if (map.contains(QStringLiteral("episodes")))
        fields.xtreamEpisodeCount = map.value(QStringLiteral("episodes")).toInt();
    // The placeholder season is independent of the season and episode counts above, so a series
    // can report many episodes while holding just this one.
    if (map.value(QStringLiteral("placeholder")).toBool()) {
        Episode::Fields episode;
        episode.id = QStringLiteral("placeholder_1");
        episode.title = QStringLiteral("Episode 1");
        episode.episodeNumber = 1;
        episode.seasonNumber = 1;
        fields.seasons = QList<Season>{Season(1, {Episode(episode)}, std::nullopt)};
    }
    m_series.append(Series(fields));
    emit changed();
}

QCoro::Task<> FakeBrowseSource::smartLoadUserContent(bool forceRefresh)
{
    record(forceRefresh ? QStringLiteral("smartLoadUserContent(force)")
                        : QStringLiteral("smartLoadUserContent"));
    // The call is recorded before this wait, so a test can see that the refresh has started and
    // then end it. One finishRefresh() ends every refresh waiting at that moment, but has no
    // effect on one that starts later.
    co_await qCoro(this, &FakeBrowseSource::refreshFinished);
}

QCoro::Task<> FakeBrowseSource::pullToRefresh()
{
    record(QStringLiteral("pullToRefresh"));
    co_await qCoro(this, &FakeBrowseSource::refreshFinished);
}

void FakeBrowseSource::finishRefresh()
{
    emit refreshFinished();
}

QList<Channel> FakeBrowseSource::searchLocally(const QList<Channel>& items, const QString& query,
                                               std::optional<ContentType> type) const
{
    // Read on the worker: the test sets it before it types.
    if (m_failing.contains(QStringLiteral("local")))
        throw std::runtime_error("index unavailable");
    // A query starting "slow" answers late, after any quicker search typed after it.
    if (query.startsWith(QStringLiteral("slow")))
        QThread::msleep(400);
    {
        // The lock covers only the assignment, so lastSearched() can be called from another thread
        // without waiting for the search itself. A search that fails above leaves the previous
        // items in place.
        QMutexLocker lock(&m_searchedMutex);
        m_searched = items;
    }
    return BrowseSource::searchLocally(items, query, type);
}

QList<Channel> FakeBrowseSource::hostedMatches(const QString& query, std::optional<ContentType> type) const
{
    // An empty or blank query matches every item of the type, since every name contains the empty
    // string; without a type, all kinds match.
    QList<Channel> matches;
    for (const Channel& item : m_channels)
        if (item.name().contains(query.trimmed(), Qt::CaseInsensitive) &&
            (!type || item.contentType() == type))
            matches.append(item);
    return matches;
}

QCoro::Task<QList<Channel>> FakeBrowseSource::searchAllContent(QString query, QString,
                                                               std::optional<ContentType> type, int offset)
{
    // The object may be destroyed while the coroutine sleeps, so the pointer is tested after each
    // sleep before any member is read.
    QPointer<FakeBrowseSource> self(this);
    record(QStringLiteral("searchAllContent(%1,%2)").arg(query).arg(offset));
    if (m_holdHosted) {
        m_held.append(query);
        while (self && !m_released.contains(query))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!self)
            co_return QList<Channel>();
        // Each search uses up one release, so two held searches for the same text need two
        // entries, and a later one is held again.
        m_released.removeOne(query);
    }
    if (m_failing.contains(QStringLiteral("hosted")))
        throw std::runtime_error("relation user_playlists: timeout");
    const QList<Channel> matches = hostedMatches(query, type);
    // Pages hold at most 200 items: with 450 matches, offset 400 yields the last 50 and offset 450
    // an empty list, which marks the end.
    co_return matches.mid(offset, 200);
}

void FakeBrowseSource::releaseHosted(const QString& query)
{
    // Queries are copied to the released list before they leave the held one. With "a", "b", "a"
    // held, releasing "a" adds two entries and leaves "b" waiting. The text must equal the query
    // exactly, and releasing one that is not held does nothing.
    for (const QString& held : std::as_const(m_held))
        if (query.isEmpty() || held == query)
            m_released.append(held);
    m_held.removeIf([&](const QString& held) { return query.isEmpty() || held == query; });
}

QCoro::Task<QStringList> FakeBrowseSource::getSearchSuggestions(QString query, QString)
{
    record(QStringLiteral("getSearchSuggestions(%1)").arg(query));
    if (m_failing.contains(QStringLiteral("suggestions")))
        throw std::runtime_error("suggestions unavailable");
    // The lookup uses the exact query text, and a query without an entry gives an empty list
    // rather than an error.
    co_return m_suggestionAnswers.value(query).toStringList();
}

QCoro::Task<std::optional<Series>> FakeBrowseSource::fetchSeriesById(QString seriesId, QString)
{
    record(QStringLiteral("fetchSeriesById(%1)").arg(seriesId));
    // This one failure name covers lookup by id and by title alike. The call is recorded first, so
    // a failed attempt still shows up.
    if (m_failing.contains(QStringLiteral("fetchSeries")))
        throw std::runtime_error("connection reset");
    for (const Series& series : std::as_const(m_series))
        if (series.id() == seriesId)
            co_return series;
    // An unknown id is an empty result, distinct from the exception of a failed fetch.
    co_return std::nullopt;
}

QCoro::Task<std::optional<Series>> FakeBrowseSource::fetchSeriesByTitle(QString title, QString)
{
    record(QStringLiteral("fetchSeriesByTitle(%1)").arg(title));
    if (m_failing.contains(QStringLiteral("fetchSeries")))
        throw std::runtime_error("connection reset");
    // Titles need not be unique; the first match in list order wins.
    for (const Series& series : std::as_const(m_series))
        if (series.title() == title)
            co_return series;
    co_return std::nullopt;
}

void FakeBrowseSource::push(const QString& path, const QVariant& extra)
{
    QString name;
    // The name is filled only when the extra holds exactly a Channel or a Series; otherwise it
    // stays empty and the path alone is recorded.
    if (extra.metaType() == QMetaType::fromType<Channel>())
        name = extra.value<Channel>().name();
    else if (extra.metaType() == QMetaType::fromType<Series>())
        name = static_cast<const Series*>(extra.constData())->title();
    m_pushes.append(QVariantMap{{"path", path}, {"name", name}});
    emit recorded();
}

}  // namespace zuvelo
