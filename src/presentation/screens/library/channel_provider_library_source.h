/*
 * Adapts ChannelProvider to the LibrarySource interface, so that screens such as the category page
 * need not know the provider. Calls are passed on and nothing is cached here, so each read shows
 * the provider's present state. The provider's changed signal is forwarded as the source's own,
 * which tells screens when to read again.
 */
#pragma once

#include "presentation/screens/library/library_source.h"
#include "presentation/state/channel_provider.h"

namespace zuvelo {

// The library screens' view of the app's catalogue model.
class ChannelProviderLibrarySource final : public LibrarySource {
public:
    explicit ChannelProviderLibrarySource(ChannelProvider& provider, QObject* parent = nullptr)
        : LibrarySource(parent),
          m_provider(provider)
    {
        // Signal to signal, with no slot between; without it screens would keep showing their
        // first reading.
        connect(&m_provider, &ChannelProvider::changed, this, &LibrarySource::changed);
    }

    QList<Channel> channels() const override { return m_provider.channels(); }
    std::optional<Channel> channelById(const QString& id) const override
    {
        return m_provider.index().find(id);
    }
    QList<Channel> channelsInGroup(const QString& group) const override
    {
        QList<Channel> items;
        // Converted once before the loop, so each entry is compared as UTF-8 without building a
        // QString for it.
        const QByteArray wanted = group.toUtf8();
        for (const Channel& item : m_provider.channels()) {
            // An entry without a group never matches, not even an empty name. Matches keep the
            // catalogue's order.
            if (item.has(ChannelText::group) && item.groupUtf8() == QUtf8StringView(wanted))
                items.append(item);
        }
        return items;
    }
    QList<Series> hierarchicalSeries() const override { return m_provider.hierarchicalSeries(); }
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) override
    {
        // The id is converted to the form the loader uses before it is passed on. This is a plain
        // function, not a coroutine: it returns the provider's own task.
        return m_provider.fetchSeriesEpisodes(CatalogueLoader::xtreamSeriesIdOf(seriesId));
    }
    QList<Channel> paginatedMovies() const override { return m_provider.paginatedMovies(); }
    QList<Channel> paginatedLiveTV() const override { return m_provider.paginatedLiveTV(); }
    bool isLoading() const override { return m_provider.isLoading(); }
    double loadingProgress() const override { return m_provider.loadingProgress(); }
    QString loadingMessage() const override { return m_provider.loadingMessageText(); }
    void smartLoadUserContent() override { m_provider.smartLoadUserContent(); }
    void loadMoreMovies() override { m_provider.loadMoreMovies(); }
    void loadMoreLiveTV() override { m_provider.loadMoreLiveTV(); }
    void loadMoreSeries() override { m_provider.loadMoreSeries(); }

    QStringList availableCountries() const override { return m_provider.getAvailableCountries(); }
    int channelCountByCountry(const QString& code) const override
    {
        return m_provider.getChannelCountByCountry(code);
    }
    QList<Channel> channelsByCountryAndType(const QString& code, const QString& type,
                                            int limit) const override
    {
        return m_provider.getChannelsByCountryAndType(code, type, limit);
    }

    // Hands out the provider's own model and not a copy, so views on it follow the provider
    // directly.
    QAbstractItemModel* favoritesModel() override { return m_provider.favoritesModel(); }
    QList<Channel> favorites() const override { return m_provider.favorites(); }
    bool isFavorite(const QString& id) const override { return m_provider.isFavorite(id); }
    // The id arrives by value and is not needed here afterwards, so it is moved on;
    // deleteWatchHistory does the same.
    QCoro::Task<bool> toggleFavorite(QString id) override { return m_provider.toggleFavorite(std::move(id)); }

    QList<WatchHistory> watchHistory() const override { return m_provider.watchHistory(); }
    QCoro::Task<void> loadWatchHistory() override { return m_provider.loadWatchHistory(); }
    QCoro::Task<void> deleteWatchHistory(QString id) override
    {
        return m_provider.deleteWatchHistory(std::move(id));
    }
    QCoro::Task<void> clearWatchHistory() override { return m_provider.clearWatchHistory(); }

private:
    // Held by reference and not owned: the provider must outlive this object.
    ChannelProvider& m_provider;
};

}  // namespace zuvelo
