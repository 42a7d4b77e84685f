#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "domain/entities/watch_history.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractItemModel;

namespace zuvelo {

// What the history, favourites, country, category and explore screens read of the loaded
// catalogue and the user's lists, and what they ask of them. The app hands them the catalogue
// model behind this; tests hand them a list they fill.
class LibrarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Every loaded item in load order (a shared list: copying it is cheap).
    virtual QList<Channel> channels() const = 0;
    // The first item with this id.
    virtual std::optional<Channel> channelById(const QString& id) const = 0;
    // The items whose group is exactly this text, in catalogue order.
    virtual QList<Channel> channelsInGroup(const QString& group) const = 0;
    virtual QList<Series> hierarchicalSeries() const = 0;
    // The series with its seasons and episodes, fetched as its page fetches them (and kept in
    // hierarchicalSeries); none when nothing has them. Never raises.
    virtual QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) = 0;
    virtual QList<Channel> paginatedMovies() const = 0;
    virtual QList<Channel> paginatedLiveTV() const = 0;
    virtual bool isLoading() const = 0;
    virtual double loadingProgress() const = 0;
    virtual QString loadingMessage() const = 0;
    // Starts the signed-in user's load without waiting for it.
    virtual void smartLoadUserContent() = 0;
    virtual void loadMoreMovies() = 0;
    virtual void loadMoreLiveTV() = 0;
    virtual void loadMoreSeries() = 0;

    // Sorted, distinct, upper-case codes of the items' countries.
    virtual QStringList availableCountries() const = 0;
    // Items of the code ("ALL": every item), all of them counted.
    virtual int channelCountByCountry(const QString& code) const = 0;
    // At most `limit` items of the code and type ("live", "movie" or "series") in catalogue order.
    virtual QList<Channel> channelsByCountryAndType(const QString& code, const QString& type,
                                                    int limit) const = 0;

    // The favourites as a list model the views bind to, and the same items as records.
    virtual QAbstractItemModel* favoritesModel() = 0;
    virtual QList<Channel> favorites() const = 0;
    virtual bool isFavorite(const QString& id) const = 0;
    // True when the store took the change.
    virtual QCoro::Task<bool> toggleFavorite(QString id) = 0;

    // Newest first.
    virtual QList<WatchHistory> watchHistory() const = 0;
    virtual QCoro::Task<void> loadWatchHistory() = 0;
    // These two raise their failure.
    virtual QCoro::Task<void> deleteWatchHistory(QString id) = 0;
    virtual QCoro::Task<void> clearWatchHistory() = 0;

signals:
    // Any of the above changed.
    void changed();
};

}  // namespace zuvelo
