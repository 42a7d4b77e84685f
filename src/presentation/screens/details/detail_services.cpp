#include "presentation/screens/details/detail_services.h"

#include "data/datasources/local/local_storage.h"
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
    const std::optional<WatchHistoryModel> entry = co_await m_provider.watchEntry(id, former);
    if (!entry)
        co_return std::nullopt;
    co_return SavedPosition{entry->watchDuration(), entry->totalDuration()};
}

QCoro::Task<std::optional<Series>> ChannelProviderDetailServices::fetchSeriesEpisodes(QString seriesId)
{
    return m_provider.fetchSeriesEpisodes(seriesId);
}

QObject* ChannelProviderDetailServices::changeNotifier()
{
    return &m_provider;
}

}  // namespace zuvelo
