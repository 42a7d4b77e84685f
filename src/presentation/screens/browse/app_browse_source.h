/*
 * Declares the adapter that puts the app's services behind the BrowseSource interface, so that
 * screens depend on the interface alone. Four services are borrowed by reference, and the search
 * service is a member of its own, built from the backend. Reads return at once, while loads and
 * searches that a caller can wait for return tasks.
 */
#pragma once

#include "data/services/search/optimized_search_service.h"
#include "presentation/screens/browse/browse_source.h"

namespace zuvelo {

// Declarations are enough for types held by reference; the search service is held by value and
// needs its full header.
class ChannelProvider;
class HostedBackendClient;
class LocalStorage;
class Navigator;

// The browse screens' view of the app: the catalogue model, the hosted search of the signed-in
// user, the preferences of the local store and the router.
class AppBrowseSource final : public BrowseSource {
public:
    AppBrowseSource(ChannelProvider& provider, HostedBackendClient& backend, LocalStorage& storage,
                    Navigator& navigator, QObject* parent = nullptr);

    QList<Channel> channels() const override;
    QList<Series> hierarchicalSeries() const override;
    bool isLoading() const override;
    QString error() const override;
    SeriesState seriesImportState() const override;
    bool isLoadingMoreSeries() const override;
    bool hasMoreSeries() const override;

    QCoro::Task<> smartLoadUserContent(bool forceRefresh) override;
    QCoro::Task<> pullToRefresh() override;
    void loadSeriesForUser() override;
    void initializeSeriesPagination() override;
    void loadMoreSeries() override;

    QString currentUserId() const override;
    // Strings are taken by value because a coroutine copies its parameters into its frame, while a
    // reference could dangle after the first suspension.
    QCoro::Task<QList<Channel>> searchAllContent(QString query, QString userId,
                                                 std::optional<ContentType> type, int offset) override;
    QCoro::Task<QStringList> getSearchSuggestions(QString query, QString userId) override;
    QCoro::Task<std::optional<Series>> fetchSeriesById(QString seriesId, QString userId) override;
    QCoro::Task<std::optional<Series>> fetchSeriesByTitle(QString title, QString userId) override;

    QStringList recentSearches() const override;
    void saveRecentSearches(const QStringList& searches) override;
    void removeRecentSearches() override;

    void push(const QString& path, const QVariant& extra) override;

private:
    // Not owned: these services must outlive this object.
    ChannelProvider& m_provider;
    HostedBackendClient& m_backend;
    LocalStorage& m_storage;
    Navigator& m_navigator;
    OptimizedSearchService m_search;
};

}  // namespace zuvelo
