#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class ChannelProvider;
class Navigator;

// A saved watch position, in whole seconds.
struct SavedPosition {
    int watchDuration = 0;
    int totalDuration = 0;
};

// A series' size as the catalogue knows it before its episodes are loaded; 0 where unknown.
struct SeriesCounts {
    int seasons = 0;
    int episodes = 0;
};

// What the detail pages use of the catalogue, the favourites and the watch history. The root
// answers from ChannelProvider; tests hand their own.
class DetailServices {
public:
    virtual ~DetailServices() = default;

    virtual const QList<Channel>& channels() const = 0;
    virtual bool isFavorite(const QString& id) const = 0;
    // True once the change is stored; false when the store refused it.
    virtual QCoro::Task<bool> toggleFavorite(QString id) = 0;
    // The saved position of an item, none without one; one kept under the former key is carried
    // over to the id. Raises when the store cannot be read.
    virtual QCoro::Task<std::optional<SavedPosition>> savedPosition(QString id,
                                                                    std::optional<FormerWatchKey> former) = 0;
    // A series with its seasons and episodes, none when nothing has them. Never raises.
    virtual QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) = 0;
    // The counts the catalogue holds for a series (its loaded series, else its entry), the id
    // taken with or without the panel's prefix.
    virtual SeriesCounts knownCounts(const QString& seriesId) const = 0;
    // Emits changed() whenever the favourites (or the catalogue) change.
    virtual QObject* changeNotifier() = 0;
};

// The detail services over the root's catalogue model.
class ChannelProviderDetailServices final : public DetailServices {
public:
    explicit ChannelProviderDetailServices(ChannelProvider& provider) : m_provider(provider) {}

    const QList<Channel>& channels() const override;
    bool isFavorite(const QString& id) const override;
    QCoro::Task<bool> toggleFavorite(QString id) override;
    QCoro::Task<std::optional<SavedPosition>> savedPosition(QString id,
                                                            std::optional<FormerWatchKey> former) override;
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) override;
    SeriesCounts knownCounts(const QString& seriesId) const override;
    QObject* changeNotifier() override;

private:
    ChannelProvider& m_provider;
};

// The root's detail services and navigator, which the detail pages' controllers take.
class DetailsContext : public QObject {
    Q_OBJECT

public:
    DetailsContext(DetailServices& services, Navigator& navigator, QObject* parent = nullptr)
        : QObject(parent),
          m_services(services),
          m_navigator(navigator)
    {}

    DetailServices& services() const { return m_services; }
    Navigator& navigator() const { return m_navigator; }

private:
    DetailServices& m_services;
    Navigator& m_navigator;
};

}  // namespace zuvelo
