/*
 * Answers the detail pages from the root's ChannelProvider, which is held by reference and must
 * outlive this object. Most calls are passed straight on; savedPosition cuts a watch entry down to
 * its two durations, and knownCounts merges a series' size from two places.
 */
#include "presentation/screens/details/detail_services.h"

#include "data/datasources/local/local_storage.h"
#include "presentation/state/catalogue_loader.h"
#include "presentation/state/channel_provider.h"

namespace zuvelo {

const QList<Channel>& ChannelProviderDetailServices::channels() const
{
    return m_provider.channels();
}

bool ChannelProviderDetailServices::isFavorite(const QString& id) const
{
    return m_provider.isFavorite(id);
}

QCoro::Task<bool> ChannelProviderDetailServices::toggleFavorite(QString id)
{
    return m_provider.toggleFavorite(id);
}

QCoro::Task<std::optional<SavedPosition>>
ChannelProviderDetailServices::savedPosition(QString id, std::optional<FormerWatchKey> former)
{
    // An exception raised by the read passes through to whoever awaits this task; resumePlanOf
    // catches it there.
    const std::optional<WatchHistoryModel> entry = co_await m_provider.watchEntry(id, former);
    if (!entry)
        co_return std::nullopt;
    co_return SavedPosition{entry->watchDuration(), entry->totalDuration()};
}

QCoro::Task<std::optional<Series>> ChannelProviderDetailServices::fetchSeriesEpisodes(QString seriesId)
{
    return m_provider.fetchSeriesEpisodes(seriesId);
}

SeriesCounts ChannelProviderDetailServices::knownCounts(const QString& seriesId) const
{
    SeriesCounts counts;
    for (const Series& series : m_provider.hierarchicalSeries()) {
        if (CatalogueLoader::seriesIdMatches(series.id(), seriesId)) {
            counts = {series.totalSeasons(), series.totalEpisodes()};
            break;
        }
    }
    // The catalogue's entry keeps the counts of the episodes last fetched, also from a cache.
    const QString bare = CatalogueLoader::xtreamSeriesIdOf(seriesId);
    // The entry may sit under either form of the id, so both are tried whichever one the caller
    // gave: for a bare "42", first "42", then "xtream_series_42".
    for (const QString& id : {bare, QStringLiteral("xtream_series_") + bare}) {
        const std::optional<Channel> entry = m_provider.index().find(id);
        // An entry of another kind under the same id is skipped, so its counts can't be taken for
        // the series'.
        if (!entry || entry->contentType() != ContentType::series)
            continue;
        // Each count is filled only while it is still 0, so the loaded series wins over the
        // entries. A loaded series with 3 seasons and 0 episodes keeps its 3 and takes only the
        // episodes from here.
        if (counts.seasons == 0)
            counts.seasons = entry->seasonCount().value_or(0);
        if (counts.episodes == 0)
            counts.episodes = entry->episodeCount().value_or(0);
    }
    return counts;
}

QObject* ChannelProviderDetailServices::changeNotifier()
{
    return &m_provider;
}

}  // namespace zuvelo
