/*
 * Adapts the catalogue model to the interface the TV screens read. It keeps no catalogue data of
 * its own: queries are answered from the model at the moment of the call, and load requests are
 * passed straight on to it. Changes travel the other way through one forwarded signal, after which
 * a screen asks again for what it shows.
 */
#pragma once

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/state/channel_provider.h"

namespace zuvelo {

// The TV screens' view of the app's catalogue model. Kept in this header, compiled by the app
// alone, so the screens' library and tests do not depend on the catalogue model's build.
class ChannelProviderCatalogueSource final : public TVCatalogueSource {
public:
    explicit ChannelProviderCatalogueSource(ChannelProvider& provider, QObject* parent = nullptr)
        : TVCatalogueSource(parent),
          m_provider(provider)
    {
        // Signal to signal, with no slot between: the model's change is re-emitted as this
        // source's own. It doesn't say what changed, and Qt drops the connection when either
        // object is destroyed.
        connect(&m_provider, &ChannelProvider::changed, this, &TVCatalogueSource::changed);
    }

    QList<Channel> channels() const override { return m_provider.channels(); }
    bool isLoading() const override { return m_provider.isLoading(); }
    double loadingProgress() const override { return m_provider.loadingProgress(); }
    QString loadingMessage() const override { return m_provider.loadingMessageText(); }
    bool accountWithoutPlaylist() const override { return m_provider.accountWithoutPlaylist(); }
    QString loadError() const override { return m_provider.errorText(); }
    // The catalogue model's first load for a signed-in user; not awaited.
    void loadLastPlaylist() override { m_provider.smartLoadUserContent(); }
    void clearChannels() override { m_provider.clearChannels(); }

    QStringList availableCountries() const override { return m_provider.getAvailableCountries(); }
    int channelCountByCountry(const QString& code) const override
    {
        return m_provider.getChannelCountByCountry(code);
    }
    QList<Channel> channelsByCountry(const QString& code) const override
    {
        return m_provider.getChannelsByCountry(code);
    }
    // Returned by value, so the caller holds its own lists rather than a reference into the
    // model's index.
    LiveTVLists liveTVLists() const override { return m_provider.index().liveTV(); }
    QList<Series> hierarchicalSeries() const override { return m_provider.hierarchicalSeries(); }
    bool isCheckingSeries() const override
    {
        // Narrows the import state to one question: true during the check alone, false in
        // whichever other state the import is.
        return m_provider.seriesImportState() == SeriesImportState::checking;
    }
    // Returns nothing to wait on; a caller follows progress through isCheckingSeries() and
    // hierarchicalSeries().
    void loadSeriesForUser() override { m_provider.loadSeriesForUser(); }
    bool isFavorite(const QString& channelId) const override { return m_provider.isFavorite(channelId); }
    QList<Channel> favorites() const override { return m_provider.favorites(); }
    QList<Channel> paginatedMovies() const override { return m_provider.paginatedMovies(); }
    void initializeMoviesPagination() override { m_provider.initializeMoviesPagination(); }
    void loadMoreMovies() override { m_provider.loadMoreMovies(); }
    void loadMoreLiveTV() override { m_provider.loadMoreLiveTV(); }

private:
    // Borrowed, not owned: the model must outlive this source, since the methods above use it
    // without a check.
    ChannelProvider& m_provider;
};

}  // namespace zuvelo
