#pragma once

#include "data/models/watch_history_model.h"
#include "domain/entities/channel.h"
#include "domain/entities/watch_history.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

class LocalStorage;

// What the player uses of the catalogue state model ChannelProvider, which implements it.
class ChannelProviderInterface {
public:
    virtual ~ChannelProviderInterface() = default;

    // The store behind the settings ("autoplay") and the local watch history.
    virtual LocalStorage& localStorage() = 0;
    // The item's saved watch entry; one kept under the former key is carried over to the id
    // (locally and, signed in, in the hosted history). Raises when the store cannot be read.
    virtual QCoro::Task<std::optional<WatchHistoryModel>>
    watchEntry(QString channelId, std::optional<FormerWatchKey> former) = 0;
    // Keeps the item's watch position (whole seconds) locally and, signed in, in the hosted
    // history. Never raises.
    virtual QCoro::Task<void> updateWatchPosition(QString channelId, int position, int duration,
                                                  std::optional<QString> channelGroup,
                                                  std::optional<QString> channelLogo,
                                                  QString channelName) = 0;

    // The catalogue as the panels beneath the player read it.
    virtual const QList<Channel>& channels() const = 0;
    virtual bool isFavorite(const QString& channelId) const = 0;
    virtual QCoro::Task<bool> toggleFavorite(QString channelId) = 0;
    virtual QList<Channel> getTrendingChannels() const = 0;
    virtual QList<Channel> getContinueWatchingChannels() const = 0;
    // The object whose changed() signal says that any of the above changed; none when nothing does.
    virtual QObject* changeNotifier() { return nullptr; }
};

}  // namespace zuvelo
