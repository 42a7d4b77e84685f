#pragma once

#include "domain/entities/channel.h"
#include "presentation/screens/details/detail_rules.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace zuvelo {

class DetailsContext;

// The logic of the pages of one catalogue item (live channel, movie, content details): what they
// show of it, its favourite state, the films like it and the roads into the player.
class ItemDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The Channel record the page shows.
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged)
    // What the page shows of it: "id", "name", "title" (without the year), "url", "logo", "group",
    // "year" (release year, else the name's), "nameYear", "duration", "synopsis" ("overview", else
    // "description"), "backdrop", "rating" (number) with "ratingColor" and "votes", "genres" (up
    // to three), "cast" (up to six), "protocol". Keys without a value are left out.
    Q_PROPERTY(QVariantMap info READ info NOTIFY itemChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    // Tiles of the films like this one: "channel", "name", "logo".
    Q_PROPERTY(QVariantList relatedMovies READ relatedMovies NOTIFY relatedMoviesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ItemDetailController(QObject* parent = nullptr);
    // Over given services (tests); QML's instances take the root's.
    ItemDetailController(DetailsContext* context, QObject* parent = nullptr);

    QVariant item() const { return QVariant::fromValue(m_item); }
    void setItem(const QVariant& item);
    QVariantMap info() const;
    bool isFavorite() const;
    QVariantList relatedMovies() const { return m_related; }
    bool busy() const { return m_busy; }

    // Once, when the page opens; the list stays as it was even if the catalogue changes later.
    Q_INVOKABLE void loadRelatedMovies();
    // Adds or removes the favourite; favoriteToggled reports what was stored.
    Q_INVOKABLE void toggleFavorite();
    // The player for the channel as a live stream, whatever its kind.
    Q_INVOKABLE void playLive();
    // The player route with the item itself (its kind chooses how it plays).
    Q_INVOKABLE void playItem();
    // The movie from its saved position: resumeAsked when the user must choose, else the player.
    Q_INVOKABLE void playMovie();
    // The player for the movie from a start (whole seconds), or without one for a null.
    Q_INVOKABLE void openMovie(const QVariant& start);
    // The text the share button copies.
    Q_INVOKABLE QString shareText() const;

signals:
    void itemChanged();
    void favoriteChanged();
    void relatedMoviesChanged();
    void busyChanged();
    // ok: the change was stored; added: the item became a favourite.
    void favoriteToggled(bool ok, bool added);
    void resumeAsked(int position, int total);

private:
    QCoro::Task<> runToggle();
    QCoro::Task<> runPlayMovie();
    void setBusy(bool busy);

    DetailsContext* m_context;
    Channel m_item;
    QVariantList m_related;
    bool m_busy = false;
};

// The favourite toggle of any page, with what it stored.
struct FavoriteOutcome {
    bool ok = false;
    bool added = false;
};
QCoro::Task<FavoriteOutcome> toggleFavoriteOf(DetailServices& services, QString id);
// The resume plan of an item (one kept under the former key carried over to the id); a store
// that cannot be read plans no start position.
QCoro::Task<ResumePlan> resumePlanOf(DetailServices& services, QString id,
                                     std::optional<FormerWatchKey> former);
// What a tile of another item shows: "channel", "id", "name", "logo".
QVariantMap itemTile(const Channel& item);

}  // namespace zuvelo
