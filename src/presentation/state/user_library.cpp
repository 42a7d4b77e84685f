#include "presentation/state/user_library.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/iso_date_time.h"
#include "data/datasources/local/local_storage.h"
#include "data/models/watch_history_model.h"
#include "data/repositories/channel_repository.h"

#include <QPointer>
#include <QSet>

namespace zuvelo {

UserLibrary::UserLibrary(LocalStorage& storage, const ChannelProviderServices& services, QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_repository(services.repository),
      m_accounts(services.accounts),
      m_hostedHistory(services.hostedHistory),
      m_clock(*services.clock),
      m_unsentPositions(storage, QStringLiteral("pending_watch_positions_"))
{}

std::optional<QString> UserLibrary::signedInUserId() const
{
    return m_accounts ? m_accounts->signedInUserId() : std::nullopt;
}

QCoro::Task<void> UserLibrary::claimLists()
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return;
    QPointer<UserLibrary> self(this);
    bool emptied = false;
    try {
        emptied = co_await m_storage.claimUserLists(*userId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️" << zuvelo::errorText(e);
    }
    if (!self || !emptied)
        co_return;
    qCDebug(lcCatalogue) << "🧹 The device's watch history and favourites were another account's: emptied";
    m_favorites.setItems({});
    m_watchHistory.setEntries({});
}

// ---------------------------------------------------------------------------------------------
// Favourites

void UserLibrary::setCatalogue(std::shared_ptr<const CatalogueIndex> index)
{
    m_index = std::move(index);
    // Favourites are read once the first part of a download is in (the live channels): a saved
    // film or series is then only its hosted record, with no stream, until its part arrives.
    for (int row = 0; row < m_favorites.count(); ++row) {
        const Channel& shown = m_favorites.at(row);
        if (!shown.urlUtf8().isEmpty())
            continue;
        if (const auto item = m_index->find(shown.id()); item && !item->urlUtf8().isEmpty())
            m_favorites.replace(row, *item);
    }
}

void UserLibrary::forgetLists()
{
    m_favorites.setItems({});
    m_watchHistory.setEntries({});
}

bool UserLibrary::isFavorite(const QString& channelId) const
{
    const QByteArray key = channelId.toUtf8();
    for (const Channel& item : m_favorites.items()) {
        if (item.idUtf8() == QUtf8StringView(key))
            return true;
    }
    return false;
}

QCoro::Task<Result<Unit>> UserLibrary::toggleFavorite(QString channelId)
{
    QPointer<UserLibrary> self(this);
    co_await claimLists();
    if (!self)
        co_return std::unexpected(CacheFailure(QStringLiteral("The library was closed")));
    if (isFavorite(channelId)) {
        Result<Unit> removed = co_await m_repository->removeFromFavorites(channelId);
        if (self && removed)
            m_favorites.removeId(channelId);
        co_return removed;
    }
    const auto known = m_index->find(channelId);
    const QString name = known ? known->name() : QString();
    Result<Unit> added = co_await m_repository->addToFavorites(channelId, name);
    if (!self || !added)
        co_return added;
    if (const auto item = m_index->find(channelId)) {
        m_favorites.append({*item});
    } else {
        // Stored by the repository but not loaded: a record of the id keeps isFavorite true.
        ChannelFields fields;
        fields.id = channelId;
        fields.isFavorite = true;
        m_favorites.append({Channel(fields)});
    }
    co_return added;
}

QCoro::Task<void> UserLibrary::loadFavorites()
{
    QPointer<UserLibrary> self(this);
    co_await claimLists();
    if (!self)
        co_return;
    const Result<QList<Channel>> answer = co_await m_repository->getFavorites();
    if (!self)
        co_return;
    if (!answer) {
        qCDebug(lcCatalogue).noquote() << "Failed to load favorites:" << answer.error().message();
        co_return;
    }
    QList<Channel> favorites;
    QSet<QString> seen;
    for (const Channel& record : *answer) {
        const QString id = record.id();
        if (seen.contains(id))
            continue;
        // The loaded item when there is one (it can be played); else a hosted record with its
        // name and logo; a bare stored id of an item not loaded is of no use to a screen.
        if (const auto item = m_index->find(id))
            favorites.append(*item);
        else if (!record.nameUtf8().isEmpty())
            favorites.append(record);
        else
            continue;
        seen.insert(id);
    }
    m_favorites.setItems(std::move(favorites));
}

// ---------------------------------------------------------------------------------------------
// Watch history

QCoro::Task<void> UserLibrary::updateWatchPosition(QString channelId, int position, int duration,
                                                   std::optional<QString> channelGroup,
                                                   std::optional<QString> channelLogo, QString channelName)
{
    QPointer<UserLibrary> self(this);
    KeyedSerializer::Lease lease = co_await m_positionSaves.acquire(channelId);
    if (!self)
        co_return;
    co_await claimLists();
    if (!self)
        co_return;
    co_await saveWatchPosition(std::move(channelId), position, duration, std::move(channelGroup),
                               std::move(channelLogo), std::move(channelName));
}

QCoro::Task<void> UserLibrary::saveWatchPosition(QString channelId, int position, int duration,
                                                 std::optional<QString> channelGroup,
                                                 std::optional<QString> channelLogo, QString channelName)
{
    QPointer<UserLibrary> self(this);
    try {
        const std::optional<WatchHistoryModel> saved =
            co_await m_storage.getWatchHistoryForChannel(channelId);
        if (!self)
            co_return;
        const std::optional<Channel> item = m_index->find(channelId);
        const auto pick = [&](const std::optional<QString>& given, const std::optional<QString>& stored,
                              const std::optional<QString>& loaded) {
            return given ? given : stored ? stored : loaded;
        };
        const std::optional<QString> logo = pick(channelLogo, saved ? saved->channelLogo() : std::nullopt,
                                                 item ? item->logo() : std::nullopt);
        const std::optional<QString> group = pick(channelGroup, saved ? saved->channelGroup() : std::nullopt,
                                                  item ? item->group() : std::nullopt);
        const WatchHistoryModel entry(channelId, channelName, logo, group, localNow(m_clock), position,
                                      duration);
        co_await m_storage.saveWatchHistory(entry);
        if (!self)
            co_return;
        const std::optional<QString> userId = signedInUserId();
        if (userId && m_hostedHistory)
            co_await sendPosition(*userId, entry);
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote() << "Failed to update watch position:" << zuvelo::errorText(e);
    }
}

QCoro::Task<bool> UserLibrary::sendPosition(QString userId, WatchHistoryModel entry)
{
    QPointer<UserLibrary> self(this);
    // A named row: GCC 12 destroys a temporary argument of a coroutine call twice.
    WatchPositionRow row{userId,
                         entry.channelId(),
                         entry.channelName(),
                         entry.channelLogo(),
                         entry.channelGroup(),
                         entry.watchDuration(),
                         entry.totalDuration()};
    std::optional<QDateTime> stamped;
    try {
        stamped = co_await m_hostedHistory->updateWatchPosition(std::move(row));
    } catch (const std::exception&) {
        if (self)
            keepUnsent(userId, entry.channelId());
        throw;
    }
    if (!self)
        co_return false;
    if (!stamped) {
        keepUnsent(userId, entry.channelId());
        co_return false;
    }
    // The local copy takes the service's stamp, so it is later compared with the stamps of other
    // devices' saves on one clock, not on this device's.
    const WatchHistoryModel sent(entry.channelId(), entry.channelName(), entry.channelLogo(), entry.channelGroup(),
                                 stamped->toLocalTime(), entry.watchDuration(), entry.totalDuration());
    co_await m_storage.saveWatchHistory(sent);
    if (self)
        forgetUnsent(userId, entry.channelId());
    co_return true;
}

template <typename Change> void UserLibrary::withUnsent(Change change)
{
    try {
        change(m_unsentPositions);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Could not update the positions to send again:"
                                         << zuvelo::errorText(e);
    }
}

void UserLibrary::keepUnsent(const QString& userId, const QString& channelId)
{
    withUnsent([&](PendingIds& unsent) { unsent.add(userId, channelId); });
}

void UserLibrary::forgetUnsent(const QString& userId, const QString& channelId)
{
    withUnsent([&](PendingIds& unsent) { unsent.remove(userId, channelId); });
}

QCoro::Task<void> UserLibrary::addUnsentPositions(QString userId, QStringList unsent, QSet<QString> hosted,
                                                  QList<WatchHistory>& entries)
{
    QPointer<UserLibrary> self(this);
    for (const QString& channelId : unsent) {
        if (hosted.contains(channelId))
            continue;  // compared with its hosted row already
        std::optional<WatchHistoryModel> local;
        try {
            local = co_await m_storage.getWatchHistoryForChannel(channelId);
        } catch (const std::exception& e) {
            qCDebug(lcCatalogue).noquote() << "⚠️ Failed to read local watch history:" << zuvelo::errorText(e);
            continue;
        }
        if (!self)
            co_return;
        if (!local) {
            forgetUnsent(userId, channelId);  // removed meanwhile: nothing to send
            continue;
        }
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const WatchHistory& entry) { return entry.channelId() == channelId; })) {
            // In its place among the others, which come newest first.
            const QDateTime watched = local->lastWatched();
            const auto place = std::find_if(entries.begin(), entries.end(), [&](const WatchHistory& entry) {
                return entry.lastWatched() < watched;
            });
            entries.insert(place, local->toEntity());
        }
        co_await resendPosition(userId, *local);
        if (!self)
            co_return;
    }
    if (entries.size() > LocalStorage::kWatchHistoryLimit)
        entries.erase(entries.begin() + LocalStorage::kWatchHistoryLimit, entries.end());
}

QCoro::Task<std::optional<WatchHistoryModel>> UserLibrary::watchEntry(QString channelId,
                                                                      std::optional<FormerWatchKey> former)
{
    QPointer<UserLibrary> self(this);
    // After any save of the same item that is under way, which would otherwise land after a read.
    KeyedSerializer::Lease lease = co_await m_positionSaves.acquire(channelId);
    if (!self)
        co_return std::nullopt;
    co_await claimLists();
    if (!self)
        co_return std::nullopt;
    std::optional<WatchHistoryModel> entry = co_await m_storage.getWatchHistoryForChannel(channelId);
    if (entry || !self || !former || former->id == channelId)
        co_return entry;
    co_return co_await carryOver(std::move(channelId), std::move(*former));
}

QCoro::Task<std::optional<WatchHistoryModel>> UserLibrary::carryOver(QString channelId, FormerWatchKey former)
{
    QPointer<UserLibrary> self(this);
    const std::optional<WatchHistoryModel> old = co_await m_storage.getWatchHistoryForChannel(former.id);
    if (!self || !old || !former.matches(*old))
        co_return std::nullopt;
    WatchHistoryModel moved(channelId, old->channelName(), old->channelLogo(), old->channelGroup(),
                            old->lastWatched(), old->watchDuration(), old->totalDuration());
    co_await m_storage.saveWatchHistory(moved);
    if (!self)
        co_return moved;
    co_await m_storage.deleteWatchHistory(former.id);
    qCDebug(lcCatalogue).noquote() << "🔁 Watch position carried over to" << channelId;
    const std::optional<QString> userId = signedInUserId();
    if (!self || !userId || !m_hostedHistory)
        co_return moved;
    try {
        // The hosted row under the former key goes only once the position stands under the new
        // one: a refused save must not leave the account without it.
        if (co_await sendPosition(*userId, moved) && self)
            co_await m_hostedHistory->deleteWatchHistoryEntry(former.id, *userId);
    } catch (const std::exception& e) {
        // The entry has moved here; the hosted row under the former key stays as it was.
        qCDebug(lcCatalogue).noquote()
            << "⚠️ Failed to carry the hosted watch position over:" << zuvelo::errorText(e);
    }
    co_return moved;
}

QCoro::Task<void> UserLibrary::loadWatchHistory()
{
    QPointer<UserLibrary> self(this);
    co_await claimLists();
    if (!self)
        co_return;
    const std::optional<QString> userId = signedInUserId();
    bool hostedEmpty = false;  // read, and held no row
    QStringList unsent;        // read once here: most reads find none
    if (userId)
        withUnsent([&](PendingIds& pending) { unsent = pending.of(*userId); });
    if (userId && m_hostedHistory) {
        try {
            const QList<QJsonObject> rows = co_await m_hostedHistory->getWatchHistory(*userId);
            if (!self)
                co_return;
            QList<WatchHistory> entries;
            entries.reserve(rows.size());
            for (const QJsonObject& row : rows)
                entries.append(watchHistoryFromRow(row, m_clock));
            hostedEmpty = entries.isEmpty();
            if (!entries.isEmpty()) {
                QSet<QString> hosted;
                for (WatchHistory& entry : entries) {
                    hosted.insert(entry.channelId());
                    // A save that did not reach the hosted row leaves this device ahead: the later
                    // position wins and goes to the hosted row again, and an older hosted row never
                    // overwrites it. Saves that did reach it carry the service's stamp locally too,
                    // so a device whose clock runs ahead does not win over later saves of other
                    // devices.
                    std::optional<WatchHistoryModel> local;
                    try {
                        local = co_await m_storage.getWatchHistoryForChannel(entry.channelId());
                    } catch (const std::exception& e) {
                        qCDebug(lcCatalogue).noquote()
                            << "⚠️ Failed to read local watch history:" << zuvelo::errorText(e);
                    }
                    if (!self)
                        co_return;
                    if (local && local->lastWatched() > entry.lastWatched()) {
                        entry = local->toEntity();
                        co_await resendPosition(*userId, *local);
                        if (!self)
                            co_return;
                        continue;
                    }
                    try {
                        WatchHistoryModel copy(entry.channelId(), entry.channelName(), std::nullopt,
                                               std::nullopt, entry.lastWatched(), entry.watchDuration(),
                                               entry.totalDuration());
                        co_await m_storage.saveWatchHistory(std::move(copy));
                        // A later save of another device took the place of one this device kept.
                        if (self && unsent.contains(entry.channelId()))
                            forgetUnsent(*userId, entry.channelId());
                    } catch (const std::exception& e) {
                        qCDebug(lcCatalogue).noquote()
                            << "⚠️ Failed to sync watch history to local:" << zuvelo::errorText(e);
                    }
                    if (!self)
                        co_return;
                }
                co_await addUnsentPositions(*userId, unsent, hosted, entries);
                if (!self)
                    co_return;
                m_watchHistory.setEntries(entries);
                co_return;
            }
        } catch (const std::exception& e) {
            qCDebug(lcCatalogue).noquote()
                << "⚠️ Failed to load watch history from Supabase:" << zuvelo::errorText(e);
            qCDebug(lcCatalogue).noquote() << "   Falling back to local storage...";
        }
        if (!self)
            co_return;
    }
    try {
        const QList<WatchHistoryModel> local = co_await m_storage.getWatchHistory();
        if (!self)
            co_return;
        QList<WatchHistory> entries;
        entries.reserve(local.size());
        for (const WatchHistoryModel& model : local)
            entries.append(model.toEntity());
        if (hostedEmpty) {
            // The account holds no row: what this device could not send goes now.
            co_await addUnsentPositions(*userId, unsent, {}, entries);
            if (!self)
                co_return;
        }
        m_watchHistory.setEntries(std::move(entries));
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to load watch history:" << zuvelo::errorText(e);
    }
}

// A position that did not reach the hosted row goes again, under the item's save lease so a
// save under way is not overtaken. On success the local copy takes the service's stamp, as a
// save that got through does; a failure leaves it as it was, to be sent at the next read.
QCoro::Task<void> UserLibrary::resendPosition(QString userId, WatchHistoryModel local)
{
    QPointer<UserLibrary> self(this);
    const QString channelId = local.channelId();
    KeyedSerializer::Lease lease = co_await m_positionSaves.acquire(channelId);
    if (!self)
        co_return;
    try {
        const std::optional<WatchHistoryModel> current = co_await m_storage.getWatchHistoryForChannel(channelId);
        if (!self || !current || current->lastWatched() != local.lastWatched())
            co_return;  // saved again meanwhile: that save sent its own position
        if (co_await sendPosition(userId, local))
            qCDebug(lcCatalogue).noquote() << "☁️ Watch position kept on this device sent:" << channelId;
    } catch (const std::exception& e) {
        qCDebug(lcCatalogue).noquote() << "⚠️ Watch position not sent again:" << zuvelo::errorText(e);
    }
}

QCoro::Task<void> UserLibrary::catchUp()
{
    QPointer<UserLibrary> self(this);
    qCDebug(lcCatalogue) << "🔄 Server reachable again: sending what waited and reading the lists";
    auto favorites = loadFavorites();
    auto history = loadWatchHistory();
    co_await favorites;
    if (!self)
        co_return;
    co_await history;
}

QCoro::Task<void> UserLibrary::deleteWatchHistory(QString channelId)
{
    QPointer<UserLibrary> self(this);
    try {
        co_await m_storage.deleteWatchHistory(channelId);
        if (!self)
            co_return;
        const std::optional<QString> userId = signedInUserId();
        if (userId)
            forgetUnsent(*userId, channelId);
        if (userId && m_hostedHistory)
            co_await m_hostedHistory->deleteWatchHistoryEntry(channelId, *userId);
        if (!self)
            co_return;
        co_await loadWatchHistory();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "Failed to delete watch history:" << zuvelo::errorText(e);
        throw;
    }
}

QCoro::Task<void> UserLibrary::clearWatchHistory()
{
    QPointer<UserLibrary> self(this);
    try {
        co_await m_storage.clearWatchHistory();
        if (!self)
            co_return;
        const std::optional<QString> userId = signedInUserId();
        if (userId)
            withUnsent([&](PendingIds& pending) { pending.clear(*userId); });
        if (userId && m_hostedHistory)
            co_await m_hostedHistory->clearWatchHistory(*userId);
        if (!self)
            co_return;
        m_watchHistory.setEntries({});
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "Failed to clear watch history:" << zuvelo::errorText(e);
        throw;
    }
}

}  // namespace zuvelo
