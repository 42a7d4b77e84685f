#pragma once

#include "data/datasources/local/pending_ids.h"
#include "data/datasources/remote/m3u_parser_service.h"
#include "data/repositories/channel_repository.h"
#include "data/services/m3u/streamed_download.h"

#include <memory>

class QNetworkAccessManager;

namespace zuvelo {

class LocalStorage;

// Loads playlists with the simple M3U reader and keeps favourite ids in the local store, and, for
// a signed-in user, in the hosted favourites table: there a failed add fails the operation and is
// sent again later; a failed removal or read is only logged.
class ChannelRepositoryImpl : public ChannelRepository {
public:
    // `network` is the app's client (one of its own when none); `hosted` may be none (no
    // hosted favourites). Downloads are bounded by the head and idle time-outs.
    ChannelRepositoryImpl(M3UParserService parser, LocalStorage& localStorage,
                          QNetworkAccessManager* network = nullptr, HostedFavorites* hosted = nullptr,
                          StreamTimeouts timeouts = {std::chrono::seconds(30), std::chrono::seconds(60)});
    ~ChannelRepositoryImpl() override;

    QCoro::Task<Result<QList<Channel>>> loadPlaylistFromUrl(QString url,
                                                            ProgressCallback onProgress) override;
    QCoro::Task<Result<QList<Channel>>> getChannels() override;
    // Signed in: the hosted favourites (their ids also added locally). Otherwise, or when the
    // hosted read fails: one record per stored id, carrying only the id, marked favourite; the
    // caller matches them against its catalogue by id.
    QCoro::Task<Result<QList<Channel>>> getFavorites() override;
    QCoro::Task<Result<Unit>> addToFavorites(QString channelId, QString channelName) override;
    QCoro::Task<Result<Unit>> removeFromFavorites(QString channelId) override;

private:
    QCoro::Task<Result<QList<Channel>>> localFavorites();
    // Adds or removes the id locally, then in the hosted table for a signed-in user.
    // channelName: set when adding.
    QCoro::Task<Result<Unit>> changeFavorite(QString channelId, std::optional<QString> channelName);

    // A signed-in user's add that the hosted table has not taken yet, kept in the preferences
    // under "pending_favorite_adds_" and the user's id.
    struct PendingFavorite {
        QString id;
        QString name;
    };
    static QString pendingFavoritesKey(const QString& userId);
    QList<PendingFavorite> pendingFavorites(const QString& userId) const;
    void storePendingFavorites(const QString& userId, const QList<PendingFavorite>& pending);
    void rememberPendingFavorite(const QString& userId, const PendingFavorite& favorite);
    void forgetPendingFavorite(const QString& userId, const QString& channelId);
    // Sends them again; answers those that still failed.
    QCoro::Task<QList<PendingFavorite>> sendPendingFavorites(QString userId);

    // Logs instead of failing: a removal forgotten is one the service took, or one an add undid.
    void forgetPendingRemoval(const QString& userId, const QString& channelId);
    // Sends them again; answers the ids that still failed.
    QCoro::Task<QStringList> sendPendingRemovals(QString userId);

    M3UParserService m_parser;
    LocalStorage& m_localStorage;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager* m_network;
    HostedFavorites* m_hosted;
    // A signed-in user's removals that the hosted table has not taken yet, so the next read does
    // not bring them back.
    PendingIds m_pendingRemovals{m_localStorage, QStringLiteral("pending_favorite_removals_")};
    StreamTimeouts m_timeouts;
};

}  // namespace zuvelo
