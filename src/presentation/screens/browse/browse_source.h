#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/series.h"
#include "domain/search/local_search_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What the touch layout's movies, series and search screens read of the catalogue, the hosted
// search, the preferences and the navigator. The root implements it over its services
// (AppBrowseSource); tests give their own.
class BrowseSource : public QObject {
    Q_OBJECT

public:
    // Mirrors the catalogue model's series import states.
    enum class SeriesState { idle, checking, importing, complete, error };

    using QObject::QObject;

    // The loaded catalogue, every item in load order (a shared list: copying it is cheap).
    virtual QList<Channel> channels() const = 0;
    virtual QList<Series> hierarchicalSeries() const = 0;
    virtual bool isLoading() const = 0;
    virtual QString error() const = 0;  // empty when none
    virtual SeriesState seriesImportState() const = 0;
    virtual bool isLoadingMoreSeries() const = 0;
    virtual bool hasMoreSeries() const = 0;

    // The catalogue's loads; none of them raises.
    virtual QCoro::Task<> smartLoadUserContent(bool forceRefresh) = 0;
    virtual QCoro::Task<> pullToRefresh() = 0;
    virtual void loadSeriesForUser() = 0;  // not awaited
    virtual void initializeSeriesPagination() = 0;
    virtual void loadMoreSeries() = 0;

    // The in-memory relevance search. Runs on a worker thread: it must not touch this object.
    virtual QList<Channel> searchLocally(const QList<Channel>& items, const QString& query,
                                         std::optional<ContentType> type) const
    {
        return LocalSearchService::searchChannels(items, query, type);
    }

    // The hosted backend's signed-in user, empty when nobody is.
    virtual QString currentUserId() const = 0;
    // The hosted search (may raise when its fallback fails), its suggestions and one series.
    virtual QCoro::Task<QList<Channel>> searchAllContent(QString query, QString userId,
                                                         std::optional<ContentType> type, int offset) = 0;
    virtual QCoro::Task<QStringList> getSearchSuggestions(QString query, QString userId) = 0;
    virtual QCoro::Task<std::optional<Series>> fetchSeriesById(QString seriesId, QString userId) = 0;
    virtual QCoro::Task<std::optional<Series>> fetchSeriesByTitle(QString title, QString userId) = 0;

    // The preference "recent_searches" (empty when missing); a write of an empty list keeps an
    // empty list, removeRecentSearches drops the key.
    virtual QStringList recentSearches() const = 0;
    virtual void saveRecentSearches(const QStringList& searches) = 0;
    virtual void removeRecentSearches() = 0;

    // Pushes a route path with its extra value.
    virtual void push(const QString& path, const QVariant& extra = {}) = 0;

signals:
    // Any catalogue value above changed.
    void changed();
};

}  // namespace zuvelo
