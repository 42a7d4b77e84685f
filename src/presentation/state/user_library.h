#pragma once

#include "data/datasources/local/pending_ids.h"
#include "data/models/watch_history_model.h"
#include "domain/entities/channel.h"
#include "domain/entities/watch_history.h"
#include "presentation/state/catalogue_index.h"
#include "presentation/state/catalogue_services.h"
#include "presentation/state/channel_list_model.h"
#include "presentation/state/keyed_serializer.h"
#include "presentation/state/watch_history_list_model.h"

#include "core/error/failures.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

// The signed-in user's own lists beside the catalogue: the favourites, kept by the channel
// repository, and the watch history with each item's last position, kept in the local store and
// (signed in) in the hosted history. Items are taken from the current catalogue where it has
// them, so a favourite or a watched item can be played.
//
// Its list models notify their views; the owner notifies for the model as a whole once an
// operation here has completed.
class UserLibrary : public QObject {
    Q_OBJECT

public:
    // `services` with its defaults filled in: the repository, the accounts, the hosted history
    // and the clock are read here.
    UserLibrary(LocalStorage& storage, const ChannelProviderServices& services, QObject* parent = nullptr);

    // The catalogue the lists take their items from; set whenever it is replaced. A favourite
    // that was only a stored record (its item had not arrived yet) becomes the item once it has.
    void setCatalogue(std::shared_ptr<const CatalogueIndex> index);

    ChannelListModel* favoritesModel() { return &m_favorites; }
    WatchHistoryListModel* watchHistoryModel() { return &m_watchHistory; }
    const QList<Channel>& favorites() const { return m_favorites.items(); }
    const QList<WatchHistory>& watchHistory() const { return m_watchHistory.entries(); }

    bool isFavorite(const QString& channelId) const;
    // The store's answer; on success the favourite was added or removed here too.
    QCoro::Task<Result<Unit>> toggleFavorite(QString channelId);
    // Replaces the favourites with the stored ones; a failure is only logged.
    QCoro::Task<void> loadFavorites();
    // Empties both lists on screen (the user signed out); nothing stored changes.
    void forgetLists();

    // Never raises; saves of one item run one after another, so the last call stays.
    QCoro::Task<void> updateWatchPosition(QString channelId, int position, int duration,
                                          std::optional<QString> channelGroup,
                                          std::optional<QString> channelLogo, QString channelName);
    // The item's saved entry. One kept under a former key is carried over to the id, here and in
    // the hosted history, and leaves the former key, so it is found under the id on every road
    // from then on. Raises when the local store cannot be read; a failed hosted step is logged.
    QCoro::Task<std::optional<WatchHistoryModel>> watchEntry(QString channelId,
                                                             std::optional<FormerWatchKey> former);
    // The hosted history when signed in and it has entries (copied to the device), else the
    // local one. A position this device holds newer than the hosted row, or of an item the hosted
    // history lacks, that did not reach it (a save that failed) is sent again and shown. Never
    // raises.
    QCoro::Task<void> loadWatchHistory();
    // Once the server can be reached again: what this device kept while it could not (favourite
    // changes, newer positions) is sent, and both lists are read again. Never raises.
    QCoro::Task<void> catchUp();
    // These two raise their failure after logging it.
    QCoro::Task<void> deleteWatchHistory(QString channelId);
    QCoro::Task<void> clearWatchHistory();

private:
    QCoro::Task<void> saveWatchPosition(QString channelId, int position, int duration,
                                        std::optional<QString> channelGroup,
                                        std::optional<QString> channelLogo, QString channelName);
    QCoro::Task<std::optional<WatchHistoryModel>> carryOver(QString channelId, FormerWatchKey former);
    QCoro::Task<void> resendPosition(QString userId, WatchHistoryModel local);
    // Sends the entry's position to the hosted row; when the service stamps it, the local copy
    // takes that stamp. Whether it was stamped; one that was not is kept among the unsent.
    QCoro::Task<bool> sendPosition(QString userId, WatchHistoryModel entry);
    // The unsent positions of items other than the hosted ones: sent again, and added to entries
    // (newest first, as many as the history keeps) where they are missing.
    QCoro::Task<void> addUnsentPositions(QString userId, QStringList unsent, QSet<QString> hosted,
                                         QList<WatchHistory>& entries);
    // Reads or changes the unsent positions; a failure is logged instead of raised, since the
    // position itself is saved either way.
    template <typename Change> void withUnsent(Change change);
    void keepUnsent(const QString& userId, const QString& channelId);
    void forgetUnsent(const QString& userId, const QString& channelId);
    std::optional<QString> signedInUserId() const;
    // Makes the device's lists the signed-in account's before they are read or written: those of
    // another account are emptied, here and in the store. Signed out, they stay as they are.
    QCoro::Task<void> claimLists();

    LocalStorage& m_storage;
    std::shared_ptr<ChannelRepository> m_repository;
    std::shared_ptr<AccountSource> m_accounts;
    std::shared_ptr<HostedWatchHistory> m_hostedHistory;
    const Clock& m_clock;
    std::shared_ptr<const CatalogueIndex> m_index;
    ChannelListModel m_favorites;
    WatchHistoryListModel m_watchHistory;
    KeyedSerializer m_positionSaves;
    // Items whose last local position the hosted history has not taken: sent again when it is
    // read, never brought back once the hosted row is gone for another reason (removed elsewhere).
    PendingIds m_unsentPositions;
};

}  // namespace zuvelo
