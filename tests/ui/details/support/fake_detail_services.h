#pragma once

#include "presentation/screens/details/detail_services.h"
#include "services/navigation/navigator.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// Detail services and a navigator that a test steers: a catalogue, favourites, saved positions,
// failures by name and a series to hand out. Calls answer at once unless held (holdToggle,
// holdFetch) until release(). Every navigation is recorded.
class FakeDetailServices : public QObject, public DetailServices, public Navigator {
    Q_OBJECT
    QML_NAMED_ELEMENT(FakeDetails)
    QML_SINGLETON
    Q_PROPERTY(
        QStringList failing MEMBER failing)  // "toggle", "toggleThrows", "position", "fetch", "fetchThrows"
    Q_PROPERTY(bool holdToggle MEMBER holdToggle)
    Q_PROPERTY(bool holdFetch MEMBER holdFetch)
    Q_PROPERTY(int fetchCount MEMBER fetchCount)
    Q_PROPERTY(QStringList fetchedIds MEMBER fetchedIds)
    Q_PROPERTY(QVariantList navigations MEMBER
                   navigations)  // {"mode", "location", "type", "hasStart", "start", "id"}

public:
    // Not default-constructible, so QML asks create() for the instance the controllers use.
    explicit FakeDetailServices(QObject* parent) : QObject(parent) {}

    static FakeDetailServices& instance();
    static FakeDetailServices* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void reset();
    Q_INVOKABLE void release() { emit released(); }
    Q_INVOKABLE void setFavorite(const QString& id, bool favorite);
    Q_INVOKABLE void setSaved(const QString& id, int position, int total);
    // A position of an episode of the series (a Series value), kept under the id the player
    // saves episodes by.
    Q_INVOKABLE void setSavedEpisode(const QVariant& series, const QString& episodeId, int position,
                                     int total);
    Q_INVOKABLE bool favorite(const QString& id) const { return favorites.contains(id); }
    // Items: "id", "name", "url", "logo", "group", "releaseYear", "duration", "rating", "votes",
    // "genres", "cast", "overview", "description", "backdrop", "type" ("live", "vod", "series"),
    // "seasonCount", "episodeCount".
    Q_INVOKABLE QVariant channel(const QVariantMap& spec) const;
    Q_INVOKABLE void setCatalogue(const QVariantList& specs);
    // "id", "title", "poster", "backdrop", "rating", "releaseYear", "votes", "genre", "overview",
    // "seasons": [{"number", "episodes": [{"id", "title", "number", "duration"}]}].
    Q_INVOKABLE QVariant series(const QVariantMap& spec) const;
    // What the next fetch answers; an invalid value answers none.
    Q_INVOKABLE void setFetched(const QVariant& series) { fetched = series; }

    const QList<Channel>& channels() const override { return catalogue; }
    bool isFavorite(const QString& id) const override { return favorites.contains(id); }
    QCoro::Task<bool> toggleFavorite(QString id) override;
    // Under the id, else under the former key's id.
    QCoro::Task<std::optional<SavedPosition>> savedPosition(QString id,
                                                            std::optional<FormerWatchKey> former) override;
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) override;
    // The counts of the catalogue's series entry of exactly this id.
    SeriesCounts knownCounts(const QString& seriesId) const override;
    QObject* changeNotifier() override { return this; }

    void go(const QString& location, const QVariant& extra = {}) override { record("go", location, extra); }
    void push(const QString& location, const QVariant& extra = {}) override
    {
        record("push", location, extra);
    }
    void replace(const QString& location, const QVariant& extra = {}) override
    {
        record("replace", location, extra);
    }

    QStringList failing;
    bool holdToggle = false;
    bool holdFetch = false;
    int fetchCount = 0;
    QStringList fetchedIds;
    QVariantList navigations;
    QList<Channel> catalogue;
    QSet<QString> favorites;
    QHash<QString, SavedPosition> saved;
    QVariant fetched;

signals:
    void changed();
    void released();
    // After each recorded navigation: a test stands a page in, as the router's page stack does.
    void navigated(const QString& mode, const QString& location);

private:
    void record(const char* mode, const QString& location, const QVariant& extra);
};

}  // namespace zuvelo
