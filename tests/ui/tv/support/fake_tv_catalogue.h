#pragma once

#include "data/datasources/local/local_storage.h"
#include "platform/storage/secret_store.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/state/catalogue_index.h"
#include "presentation/state/user_library.h"

#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

namespace zuvelo {

// A catalogue of generated channels for the TV screens' tests and measurements. The user's
// favourites are kept by the app's own user library, over a store in a folder of its own.
class FakeTVCatalogue : public TVCatalogueSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ isLoading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(double progress READ loadingProgress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QString message READ loadingMessage WRITE setMessage NOTIFY changed)
    Q_PROPERTY(int loadRequests READ loadRequests NOTIFY changed)
    Q_PROPERTY(int clearRequests READ clearRequests NOTIFY changed)
    Q_PROPERTY(bool checkingSeries MEMBER m_checkingSeries NOTIFY changed)
    Q_PROPERTY(int seriesRequests READ seriesRequests NOTIFY changed)
    Q_PROPERTY(int moviePagingStarts MEMBER m_moviePagingStarts NOTIFY changed)
    Q_PROPERTY(int moreMoviesRequests MEMBER m_moreMoviesRequests NOTIFY changed)
    Q_PROPERTY(int moreLiveRequests MEMBER m_moreLiveRequests NOTIFY changed)
    // The signed-in account has no playlist, as the catalogue model finds it.
    Q_PROPERTY(bool withoutPlaylist MEMBER m_withoutPlaylist NOTIFY changed)
    Q_PROPERTY(QString error MEMBER m_error NOTIFY changed)
    Q_PROPERTY(int favoriteToggles READ favoriteToggles NOTIFY changed)

public:
    using TVCatalogueSource::TVCatalogueSource;

    QList<Channel> channels() const override { return m_channels; }
    bool isLoading() const override { return m_loading; }
    double loadingProgress() const override { return m_progress; }
    QString loadingMessage() const override { return m_message; }
    bool accountWithoutPlaylist() const override { return m_withoutPlaylist; }
    QString loadError() const override { return m_error; }
    void loadLastPlaylist() override;
    void clearChannels() override;
    // Answered by the catalogue model's own index, as the app's catalogue answers them.
    QStringList availableCountries() const override { return m_index->countries(); }
    int channelCountByCountry(const QString& code) const override
    {
        return int(m_index->countByCountry(code));
    }
    QList<Channel> channelsByCountry(const QString& code) const override
    {
        return m_index->byCountry(code, 500);
    }
    LiveTVLists liveTVLists() const override { return m_index->liveTV(); }
    QList<Series> hierarchicalSeries() const override { return m_series; }
    bool isCheckingSeries() const override { return m_checkingSeries; }
    void loadSeriesForUser() override;
    bool isFavorite(const QString& channelId) const override;
    QList<Channel> favorites() const override;
    // The user library's favourite toggle of the app, as a favourite button calls it; when it has
    // finished, favoriteToggles counts it and the catalogue notifies. One at a time.
    Q_INVOKABLE void toggleFavorite(const QString& channelId);
    int favoriteToggles() const { return m_favoriteToggles; }
    // The vod items, paged by pageSize.
    QList<Channel> paginatedMovies() const override { return m_pagedMovies; }
    void initializeMoviesPagination() override;
    void loadMoreMovies() override;
    void loadMoreLiveTV() override;

    void setLoading(bool loading);
    void setProgress(double progress);
    void setMessage(const QString& message);
    int loadRequests() const { return m_loadRequests; }
    int clearRequests() const { return m_clearRequests; }
    int seriesRequests() const { return m_seriesRequests; }
    void setSeries(QList<Series> series);
    // A grouped series "title" whose genre text is genres (comma-separated), with the given
    // server counts.
    Q_INVOKABLE void addSeries(const QString& title, const QString& genres = {}, int seasons = 0,
                               int episodes = 0);
    void setChannels(QList<Channel> channels);

    // count live channels "Channel <i>" (id "ch<i>"), the i-th tagged with countries[i % size]
    // (none when the list is empty).
    Q_INVOKABLE void generate(int count, const QStringList& countries = {});
    Q_INVOKABLE void add(const QString& name, const QString& url, const QString& country = {},
                         const QString& group = {}, const QString& logo = {});
    // One item from a map of its fields: id, name, url, group, type ("live", "vod", "series"),
    // logo, posterPath, backdropPath, rating, votes, year, duration, overview, genres.
    Q_INVOKABLE void addItem(const QVariantMap& fields);
    // The same, placed at index: a reloaded catalogue with a new item before the others.
    Q_INVOKABLE void insertItem(int index, const QVariantMap& fields);
    // live channels "Channel <i>" (group "News") then movies "Film <i>" (group "Action", type vod).
    Q_INVOKABLE void generateMixed(int live, int movies);
    // A vod item "name" (id "m<n>") in the group, with the release year when given.
    Q_INVOKABLE void addMovie(const QString& name, const QString& group = {},
                              const QString& releaseYear = {});
    // count vod items "Movie <i>" in the group.
    Q_INVOKABLE void generateMovies(int count, const QString& group);
    Q_INVOKABLE void reset();
    // The id of a channel record handed to QML (a navigation's extra); empty for anything else.
    Q_INVOKABLE QString idOf(const QVariant& channel) const;
    Q_INVOKABLE QString nameOf(const QVariant& channel) const;

    static Channel channel(const QString& id, const QString& name, const QString& url,
                           const QString& country = {}, const QString& group = {}, const QString& logo = {});

private:
    static Channel movie(const QString& id, const QString& name, const QString& group,
                         const QString& releaseYear);

    QCoro::Task<> runToggleFavorite(QString channelId);

    QList<Channel> m_channels;
    std::shared_ptr<CatalogueIndex> m_index = std::make_shared<CatalogueIndex>(QList<Channel>(), nullptr);
    MemorySecretStore m_secrets;
    std::unique_ptr<QTemporaryDir> m_libraryDir;
    std::unique_ptr<LocalStorage> m_storage;
    std::unique_ptr<UserLibrary> m_library;
    int m_favoriteToggles = 0;
    bool m_loading = false;
    double m_progress = 0;
    QString m_message;
    int m_loadRequests = 0;
    int m_clearRequests = 0;
    QList<Series> m_series;
    bool m_checkingSeries = false;
    bool m_withoutPlaylist = false;
    QString m_error;
    int m_seriesRequests = 0;
    QList<Channel> m_pagedMovies;
    int m_moviePagingStarts = 0;
    int m_moreMoviesRequests = 0;
    int m_moreLiveRequests = 0;

public:
    static constexpr int kPageSize = 200;
};

}  // namespace zuvelo
