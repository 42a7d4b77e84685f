/*
 * Keeps a channel list in memory and serves it to the TV screens, counting what they ask for. The
 * methods that fill the catalogue build a whole list and hand it to setChannels, which rebuilds
 * the index and then emits changed, the signal used here for all state. Requests for the playlist,
 * the series or more live channels only raise a counter and notify; the test supplies the data.
 * Movies are paged out of the same list into m_pagedMovies, which setChannels leaves alone, so a
 * new list needs initializeMoviesPagination to start the pages again. Favourites go through a
 * UserLibrary made at the first toggle.
 */
#include "fake_tv_catalogue.h"

#include "core/qml/root_instance.h"
#include "data/repositories/channel_repository_impl.h"
#include "presentation/screens/tv/tv_services.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

// The TV screens reach their services through the root's instance. A harness has no root: it
// gets one without a navigator or a session, so navigations are only announced.
void provideTVServices()
{
    using namespace zuvelo;
    // The application object is the parent, so the services are deleted with it.
    RootInstance<TVServices>::set(new TVServices(nullptr, nullptr, QCoreApplication::instance()));
}

}  // namespace

// Runs inside the QCoreApplication constructor, so the services are in place before a test can
// load a screen.
Q_COREAPP_STARTUP_FUNCTION(provideTVServices)

namespace zuvelo {

void FakeTVCatalogue::loadLastPlaylist()
{
    ++m_loadRequests;
    emit changed();
}

// setChannels sends the notice, so the raised counter is already visible when listeners run.
void FakeTVCatalogue::clearChannels()
{
    ++m_clearRequests;
    setChannels({});
}

// Until the first toggle has made the library, no channel is a favourite.
bool FakeTVCatalogue::isFavorite(const QString& channelId) const
{
    return m_library && m_library->isFavorite(channelId);
}

QList<Channel> FakeTVCatalogue::favorites() const
{
    return m_library ? m_library->favorites() : QList<Channel>();
}

// The task is dropped on purpose: a QCoro task starts at once and runs on after its handle is
// gone. Callers learn of the end from changed.
void FakeTVCatalogue::toggleFavorite(const QString& channelId)
{
    runToggleFavorite(channelId);
}

// Takes the id by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<> FakeTVCatalogue::runToggleFavorite(QString channelId)
{
    // The catalogue may be destroyed during a wait, so self is checked after each co_await before
    // a member is touched.
    QPointer<FakeTVCatalogue> self(this);
    // The store and its folder are made once and reused by later toggles until reset drops them.
    if (!m_library) {
        m_libraryDir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<LocalStorage>(m_secrets);
        co_await m_storage->init(m_libraryDir->path());
        if (!self)
            co_return;
        ChannelProviderServices services;
        services.repository = std::make_shared<ChannelRepositoryImpl>(M3UParserService{}, *m_storage);
        m_library = std::make_unique<UserLibrary>(*m_storage, services);
    }
    // Handed over at each toggle, since setChannels replaces the index object and the library
    // would otherwise keep an older one.
    m_library->setCatalogue(m_index);
    co_await m_library->toggleFavorite(channelId);
    if (!self)
        co_return;
    ++m_favoriteToggles;
    emit changed();
}

void FakeTVCatalogue::initializeMoviesPagination()
{
    ++m_moviePagingStarts;
    m_pagedMovies.clear();
    loadMoreMovies();
    // loadMoreMovies has counted itself and may have notified already; the emit below publishes
    // the corrected count, and also covers a catalogue without movies, where loadMoreMovies stays
    // silent.
    --m_moreMoviesRequests;  // the first page is part of the restart
    emit changed();
}

void FakeTVCatalogue::loadMoreMovies()
{
    ++m_moreMoviesRequests;
    qsizetype skipped = 0;
    qsizetype added = 0;
    for (const Channel& c : std::as_const(m_channels)) {
        if (c.contentType() != ContentType::vod)
            continue;
        // Passes over the movies already paged. Once appending starts, skipped and the page list
        // grow together, so the test stays false: with 200 paged, movies 0 to 199 are skipped,
        // then 200 is compared with 200, 201 with 201 and so on.
        if (skipped++ < m_pagedMovies.size())
            continue;
        // Stops at the movie after a full page, so at most kPageSize are added; a shorter last
        // page simply runs out of channels.
        if (added++ == kPageSize)
            break;
        m_pagedMovies.append(c);
    }
    if (added > 0)  // as the catalogue model: a request past the last page changes nothing
        emit changed();
}

void FakeTVCatalogue::loadMoreLiveTV()
{
    ++m_moreLiveRequests;
    emit changed();
}

void FakeTVCatalogue::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

// Notifies even when the value is unchanged, as the other setters do.
void FakeTVCatalogue::setProgress(double progress)
{
    m_progress = progress;
    emit changed();
}

void FakeTVCatalogue::setMessage(const QString& message)
{
    m_message = message;
    emit changed();
}

void FakeTVCatalogue::setChannels(QList<Channel> channels)
{
    m_channels = std::move(channels);
    // The index must be replaced before the notice, because listeners read countries and live
    // lists from it.
    m_index = std::make_shared<CatalogueIndex>(m_channels, nullptr);
    emit changed();
}

Channel FakeTVCatalogue::channel(const QString& id, const QString& name, const QString& url,
                                 const QString& country, const QString& group, const QString& logo)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = name;
    fields.url = url;
    // Empty text leaves the optional field unset instead of storing an empty string.
    if (!country.isEmpty())
        fields.country = country;
    if (!group.isEmpty())
        fields.group = group;
    if (!logo.isEmpty())
        fields.logo = logo;
    return Channel(fields);
}

void FakeTVCatalogue::generate(int count, const QStringList& countries)
{
    QList<Channel> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        list.append(channel(QStringLiteral("ch") + n, QStringLiteral("Channel ") + n,
                            QStringLiteral("http://iptv.test/live/u/p/") + n + QStringLiteral(".ts"),
                            countries.isEmpty() ? QString() : countries[i % countries.size()],
                            QStringLiteral("News")));
    }
    // Handing over the finished list once means one index build and one notice, whatever the
    // count. It replaces the former channels.
    setChannels(std::move(list));
}

void FakeTVCatalogue::add(const QString& name, const QString& url, const QString& country,
                          const QString& group, const QString& logo)
{
    QList<Channel> list = m_channels;
    // The id comes from the current size: the fourth item of a catalogue gets "x3".
    list.append(channel(QStringLiteral("x") + QString::number(list.size()), name, url, country, group, logo));
    setChannels(std::move(list));
}

void FakeTVCatalogue::addItem(const QVariantMap& map)
{
    insertItem(int(m_channels.size()), map);
}

void FakeTVCatalogue::insertItem(int index, const QVariantMap& map)
{
    // A missing key and an empty text both count as not given.
    const auto text = [&map](const char* key) -> std::optional<QString> {
        const QString value = map.value(QLatin1String(key)).toString();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    ChannelFields fields;
    // The order matters, as the name and the address fall back on the id. An empty map on a
    // catalogue of four items gives id and name "x4".
    fields.id = text("id").value_or(QStringLiteral("x") + QString::number(m_channels.size()));
    fields.name = text("name").value_or(fields.id);
    fields.url =
        text("url").value_or(QStringLiteral("http://iptv.test/") + fields.id + QStringLiteral(".ts"));
    fields.group = text("group");
    fields.logo = text("logo");
    if (const auto type = text("type"))
        fields.contentType = contentTypeFromName(*type);
    fields.tmdbPosterPath = text("posterPath");
    fields.tmdbBackdropPath = text("backdropPath");
    // Tested by key and not by value, so a rating of 0 is kept apart from no rating.
    if (map.contains(QStringLiteral("rating")))
        fields.tmdbRating = map.value(QStringLiteral("rating")).toDouble();
    if (map.contains(QStringLiteral("votes")))
        fields.tmdbVoteCount = map.value(QStringLiteral("votes")).toInt();
    fields.releaseYear = text("year");
    fields.duration = text("duration");
    fields.tmdbOverview = text("overview");
    if (map.contains(QStringLiteral("genres")))
        fields.genresJson = map.value(QStringLiteral("genres")).toStringList();
    QList<Channel> list = m_channels;
    // An index outside the list is moved to the nearest end: in a list of four, -1 inserts first
    // and 10 appends.
    list.insert(std::clamp<qsizetype>(index, 0, list.size()), Channel(fields));
    setChannels(std::move(list));
}

void FakeTVCatalogue::generateMixed(int live, int movies)
{
    QList<Channel> list;
    list.reserve(live + movies);
    for (int i = 0; i < live; ++i) {
        const QString n = QString::number(i);
        list.append(channel(QStringLiteral("ch") + n, QStringLiteral("Channel ") + n,
                            QStringLiteral("http://iptv.test/live/u/p/") + n + QStringLiteral(".ts"), {},
                            QStringLiteral("News")));
    }
    for (int i = 0; i < movies; ++i) {
        const QString n = QString::number(i);
        ChannelFields fields;
        fields.id = QStringLiteral("mv") + n;
        fields.name = QStringLiteral("Film ") + n;
        fields.url = QStringLiteral("http://iptv.test/movie/u/p/") + n + QStringLiteral(".mkv");
        fields.group = QStringLiteral("Action");
        fields.contentType = ContentType::vod;
        list.append(Channel(fields));
    }
    setChannels(std::move(list));
}

QString FakeTVCatalogue::idOf(const QVariant& channel) const
{
    // The type must be exactly Channel; other values give an empty text instead of being
    // converted.
    return channel.metaType() == QMetaType::fromType<Channel>() ? channel.value<Channel>().id() : QString();
}

QString FakeTVCatalogue::nameOf(const QVariant& channel) const
{
    return channel.metaType() == QMetaType::fromType<Channel>() ? channel.value<Channel>().name() : QString();
}

Channel FakeTVCatalogue::movie(const QString& id, const QString& name, const QString& group,
                               const QString& releaseYear)
{
    // Builds on channel() for the shared rules on empty text, then reopens the fields to set what
    // it has no parameter for.
    ChannelFields fields =
        channel(id, name, QStringLiteral("http://iptv.test/movie/u/p/") + id + QStringLiteral(".mp4"), {},
                group)
            .fields();
    fields.contentType = ContentType::vod;
    if (!releaseYear.isEmpty())
        fields.releaseYear = releaseYear;
    return Channel(fields);
}

void FakeTVCatalogue::addMovie(const QString& name, const QString& group, const QString& releaseYear)
{
    QList<Channel> list = m_channels;
    list.append(movie(QStringLiteral("m") + QString::number(list.size()), name, group, releaseYear));
    setChannels(std::move(list));
}

// Appends to the catalogue, unlike generate. Ids follow the growing list while names count from 0:
// after three items, the first new one is "m3", "Movie 0".
void FakeTVCatalogue::generateMovies(int count, const QString& group)
{
    QList<Channel> list = m_channels;
    for (int i = 0; i < count; ++i)
        list.append(movie(QStringLiteral("m") + QString::number(list.size()),
                          QStringLiteral("Movie ") + QString::number(i), group, {}));
    setChannels(std::move(list));
}

void FakeTVCatalogue::loadSeriesForUser()
{
    ++m_seriesRequests;
    emit changed();
}

void FakeTVCatalogue::setSeries(QList<Series> series)
{
    m_series = std::move(series);
    emit changed();
}

void FakeTVCatalogue::addSeries(const QString& title, const QString& genres, int seasons, int episodes)
{
    Series::Fields fields;
    fields.id = QStringLiteral("s") + QString::number(m_series.size());
    fields.title = title;
    if (!genres.isEmpty())
        fields.genre = genres;
    // A count of 0 means not given, so the field stays unset.
    if (seasons > 0)
        fields.xtreamSeasonCount = seasons;
    if (episodes > 0)
        fields.xtreamEpisodeCount = episodes;
    m_series.append(Series(fields));
    emit changed();
}

void FakeTVCatalogue::reset()
{
    m_series.clear();
    m_checkingSeries = false;
    m_withoutPlaylist = false;
    m_error.clear();
    m_seriesRequests = 0;
    m_pagedMovies.clear();
    m_moviePagingStarts = 0;
    m_moreMoviesRequests = 0;
    m_moreLiveRequests = 0;
    m_loading = false;
    m_progress = 0;
    m_message.clear();
    m_loadRequests = 0;
    m_clearRequests = 0;
    // Taken down in reverse order of creation: the library works on the storage, and the storage
    // on the folder.
    m_library.reset();
    m_storage.reset();
    m_libraryDir.reset();
    m_favoriteToggles = 0;
    // Comes last, so that its notice finds all the other state already cleared.
    setChannels({});
}

}  // namespace zuvelo
