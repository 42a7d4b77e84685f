#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/live_tv_lists.h"
#include "domain/entities/series.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// What the TV screens read of the loaded catalogue and call on it. The app hands them the
// catalogue model behind this; tests hand them generated channels.
class TVCatalogueSource : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY changed)
    Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY changed)
    Q_PROPERTY(bool accountWithoutPlaylist READ accountWithoutPlaylist NOTIFY changed)

public:
    using QObject::QObject;

    int channelCount() const { return int(channels().size()); }

    // Every loaded item in load order (a shared list: copying it is cheap).
    virtual QList<Channel> channels() const = 0;
    virtual bool isLoading() const = 0;
    // The running load's progress (0 to 1) and status text (empty when none).
    virtual double loadingProgress() const { return 0; }
    virtual QString loadingMessage() const { return {}; }
    // The signed-in account has no playlist yet: the catalogue stays empty until one is assigned.
    virtual bool accountWithoutPlaylist() const { return false; }
    // Why the last load failed (empty when it did not).
    virtual QString loadError() const { return {}; }
    // Starts the first load when nothing is loaded; does not wait for it.
    Q_INVOKABLE virtual void loadLastPlaylist() = 0;
    virtual void clearChannels() = 0;

    // Sorted, distinct, upper-case codes from the items' comma-separated country texts.
    virtual QStringList availableCountries() const = 0;
    // Items tagged with the code; "ALL" counts every item.
    virtual int channelCountByCountry(const QString& code) const = 0;
    // At most 500 such items in catalogue order; "ALL" gives the first 500 items.
    virtual QList<Channel> channelsByCountry(const QString& code) const = 0;
    // The live TV tab's lists of the current catalogue, made with the catalogue's own index (one
    // pass per catalogue change, never by the tab).
    virtual LiveTVLists liveTVLists() const = 0;

    // The user's grouped series (empty until they are read), whether they are being read, and
    // the read itself (not awaited).
    virtual QList<Series> hierarchicalSeries() const = 0;
    virtual bool isCheckingSeries() const = 0;
    virtual void loadSeriesForUser() = 0;

    // Whether the user's favourites hold the item, and the favourites themselves, as the user
    // library keeps them (the favourite toggles of every screen write there).
    virtual bool isFavorite(const QString& channelId) const = 0;
    virtual QList<Channel> favorites() const = 0;
    // The catalogue's movie list paged in so far (pages of 200), its restart at the first page,
    // and the next page of it (nothing while one is being added or when none is left).
    virtual QList<Channel> paginatedMovies() const = 0;
    Q_INVOKABLE virtual void initializeMoviesPagination() = 0;
    Q_INVOKABLE virtual void loadMoreMovies() = 0;
    // The next page of the live list other screens page through.
    Q_INVOKABLE virtual void loadMoreLiveTV() = 0;

signals:
    // Any of the above changed.
    void changed();
};

}  // namespace zuvelo
