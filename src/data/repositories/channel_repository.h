#pragma once

#include "core/error/failures.h"
#include "domain/entities/channel.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace zuvelo {

// Playlists and favourites, as the catalogue state model sees them. Never throws: every failure
// is a Failure of the result.
class ChannelRepository {
public:
    using ProgressCallback = std::function<void(double)>;

    virtual ~ChannelRepository() = default;

    // The playlist at the URL; progress runs from 0.1 to 1.0.
    virtual QCoro::Task<Result<QList<Channel>>> loadPlaylistFromUrl(QString url,
                                                                    ProgressCallback onProgress) = 0;
    // The repository keeps no channels of its own: always an empty list.
    virtual QCoro::Task<Result<QList<Channel>>> getChannels() = 0;
    virtual QCoro::Task<Result<QList<Channel>>> getFavorites() = 0;
    // The name goes to the hosted copy only; the local list keeps ids.
    virtual QCoro::Task<Result<Unit>> addToFavorites(QString channelId, QString channelName) = 0;
    virtual QCoro::Task<Result<Unit>> removeFromFavorites(QString channelId) = 0;
};

// The signed-in user's favourites in the hosted database, as the channel repository uses them.
// Its calls may throw; the repository only logs their failures.
class HostedFavorites {
public:
    virtual ~HostedFavorites() = default;
    // The hosted authentication id of the signed-in user, none when signed out.
    virtual std::optional<QString> signedInUserId() const = 0;
    virtual QCoro::Task<QList<Channel>> getFavorites(QString userId) = 0;
    virtual QCoro::Task<void> addToFavorites(QString channelId, QString channelName, QString userId) = 0;
    virtual QCoro::Task<void> removeFromFavorites(QString channelId, QString userId) = 0;
};

}  // namespace zuvelo
