/*
 * Downloads and parses playlists, and keeps favourites in step between the local store and an
 * optional hosted table. A favourite change is written locally first and then, for a signed-in
 * user, to the hosted table; a hosted write that fails is put in a per-user pending list. Reading
 * the favourites first resends both pending lists, then merges the hosted result with the local
 * ids and with what is still unsent. Standard exceptions from the storage, network and hosted
 * calls are caught and become a Failure or a log line, so they do not reach the caller.
 */
#include "data/repositories/channel_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "data/datasources/local/local_storage.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace zuvelo {

namespace {

QString causeText(const std::exception& e)
{
    return errorText(e);
}

}  // namespace

// The initialisers run in the order of the member declarations, so m_ownNetwork must stay declared
// before m_network, which reads it. A client passed in remains the caller's and has to outlive
// this object, as do the storage and the hosted service.
ChannelRepositoryImpl::ChannelRepositoryImpl(M3UParserService parser, LocalStorage& localStorage,
                                             QNetworkAccessManager* network, HostedFavorites* hosted,
                                             StreamTimeouts timeouts)
    : m_parser(parser),
      m_localStorage(localStorage),
      m_ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      m_network(network ? network : m_ownNetwork.get()),
      m_hosted(hosted),
      m_timeouts(timeouts)
{}

// Defined here because the header only forward-declares QNetworkAccessManager, and destroying the
// unique_ptr needs the complete type.
ChannelRepositoryImpl::~ChannelRepositoryImpl() = default;

QCoro::Task<Result<QList<Channel>>> ChannelRepositoryImpl::loadPlaylistFromUrl(QString url,
                                                                               ProgressCallback onProgress)
{
    // The captured callback is a by-value parameter and so lives in the coroutine frame, which
    // keeps the reference valid across the co_await below. An empty callback is simply skipped.
    const auto report = [&onProgress](double value) {
        if (onProgress)
            onProgress(value);
    };
    // A placeholder failure; the success path, the early returns and the handlers below each
    // replace it.
    Result<QList<Channel>> result{std::unexpected(ServerFailure(QString()))};
    std::optional<QString> networkError;
    std::optional<QString> otherError;
    report(0.1);
    try {
        const FetchedBody fetched = co_await StreamedDownload::fetch(*m_network, QUrl(url), m_timeouts);
        // Anything but 200 is refused, other 2xx codes included. A 404 gives "Failed to download
        // playlist: HTTP 404".
        if (fetched.status != 200) {
            result = std::unexpected(
                ServerFailure(QStringLiteral("Failed to download playlist: HTTP %1").arg(fetched.status)));
            co_return result;
        }
        report(0.3);
        const QString text = M3UParserService::decodeBody(fetched.body, fetched.contentType);
        // Parsing fills the span from 0.3 to 0.9 of the progress: a parser fraction of 0.5 is
        // reported as 0.6. The final 1.0 is reported only once the entities have been built.
        const QList<ChannelModel> models =
            m_parser.parse(text, [&report](double fraction) { report(0.3 + 0.6 * fraction); });
        // A playlist that parses to nothing counts as a failure, so a successful result holds at
        // least one channel.
        if (models.isEmpty()) {
            result = std::unexpected(ParseFailure(
                QStringLiteral("No channels found in playlist. The M3U file may be empty or invalid.")));
            co_return result;
        }
        QList<Channel> channels;
        channels.reserve(models.size());
        for (const ChannelModel& model : models)
            channels.append(model.toEntity());
        report(1.0);
        result = std::move(channels);
    } catch (const DownloadError& e) {
        // This handler has to precede the general one, which would otherwise take these errors
        // too. A status error is reported as a server failure, the other kinds as network
        // failures.
        if (e.kind() == DownloadError::Kind::Status)
            otherError = causeText(e);
        else
            networkError = causeText(e);
    } catch (const std::exception& e) {
        otherError = causeText(e);
    }
    if (networkError)
        result = std::unexpected(
            NetworkFailure(QStringLiteral("Network error while downloading playlist: ") + *networkError));
    else if (otherError)
        result = std::unexpected(ServerFailure(QStringLiteral("Error loading playlist: ") + *otherError));
    co_return result;
}

QCoro::Task<Result<QList<Channel>>> ChannelRepositoryImpl::getChannels()
{
    Result<QList<Channel>> none{QList<Channel>()};
    co_return none;
}

QCoro::Task<Result<QList<Channel>>> ChannelRepositoryImpl::localFavorites()
{
    Result<QList<Channel>> result{QList<Channel>()};
    std::optional<QString> failure;
    try {
        const QStringList ids = co_await m_localStorage.getFavorites();
        QList<Channel> channels;
        for (const QString& id : ids) {
            // Only ids are stored locally, so the remaining fields keep their defaults and the
            // caller has to look up the details.
            ChannelFields fields;
            fields.id = id;
            fields.isFavorite = true;
            channels.append(Channel(fields));
        }
        result = std::move(channels);
    } catch (const std::exception& e) {
        failure = causeText(e);
    }
    if (failure)
        result = std::unexpected(CacheFailure(QStringLiteral("Failed to get favorites: ") + *failure));
    co_return result;
}

QCoro::Task<Result<QList<Channel>>> ChannelRepositoryImpl::getFavorites()
{
    // The id is taken once and used for the whole sync, so signing out or switching account during
    // a co_await does not mix two users' data.
    const std::optional<QString> userId = m_hosted ? m_hosted->signedInUserId() : std::nullopt;
    if (userId) {
        std::optional<QList<Channel>> hosted;
        std::optional<QString> failure;
        try {
            // Adds and removals that failed earlier go first, so the read below includes them.
            const QList<PendingFavorite> unsent = co_await sendPendingFavorites(*userId);
            // The ids that could not be removed are needed further down, to filter the hosted
            // list.
            const QStringList unremoved = co_await sendPendingRemovals(*userId);
            QStringList local = co_await m_localStorage.getFavorites();
            QList<Channel> remote = co_await m_hosted->getFavorites(*userId);
            // A removal the hosted table has not taken yet must not come back from it.
            remote.removeIf([&](const Channel& channel) { return unremoved.contains(channel.id()); });
            // The merge goes one way: hosted ids missing locally are added, while ids known only
            // locally are neither deleted nor uploaded. Appending to the copy avoids a second
            // write for a repeated id: with "a" stored and "a", "b", "b" hosted, "b" is written
            // once.
            for (const Channel& channel : remote) {
                const QString id = channel.id();
                if (!local.contains(id)) {
                    co_await m_localStorage.addFavorite(id);
                    local.append(id);
                }
            }
            // Still unsent: kept on this device, so they do not vanish until they are sent.
            for (const PendingFavorite& pending : unsent) {
                // An add may be reported as failed although the table holds the channel; the
                // hosted record then wins and no second entry is appended.
                const bool listed = std::any_of(remote.cbegin(), remote.cend(), [&](const Channel& channel) {
                    return channel.id() == pending.id;
                });
                if (listed)
                    continue;
                ChannelFields fields;
                fields.id = pending.id;
                fields.name = pending.name;
                fields.isFavorite = true;
                remote.append(Channel(fields));
            }
            // Set as the last step, so a throw anywhere above, even from a local write, leaves it
            // empty and leads to the local list. An empty hosted list is still an answer and
            // causes no fallback.
            hosted = std::move(remote);
        } catch (const std::exception& e) {
            failure = causeText(e);
        }
        if (hosted) {
            Result<QList<Channel>> result{std::move(*hosted)};
            co_return result;
        }
        qCWarning(lcStorage).noquote() << "⚠️ Failed to sync favorites from Supabase:" << *failure;
    }
    // This stands outside the handler because C++ does not allow co_await inside a catch block. It
    // is also the path for a signed-out user or an absent hosted service.
    Result<QList<Channel>> result = co_await localFavorites();
    co_return result;
}

QCoro::Task<Result<Unit>> ChannelRepositoryImpl::addToFavorites(QString channelId, QString channelName)
{
    // A caller that knows no name still leaves a readable row.
    if (channelName.isEmpty())
        channelName = channelId;
    Result<Unit> result = co_await changeFavorite(channelId, std::move(channelName));
    co_return result;
}

QCoro::Task<Result<Unit>> ChannelRepositoryImpl::removeFromFavorites(QString channelId)
{
    Result<Unit> result = co_await changeFavorite(channelId, std::nullopt);
    co_return result;
}

// Shared body of adding and removing: a name means add, none means remove. The parameters are
// taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<Result<Unit>> ChannelRepositoryImpl::changeFavorite(QString channelId,
                                                                std::optional<QString> channelName)
{
    const bool add = channelName.has_value();
    Result<Unit> result{Unit{}};
    std::optional<QString> failure;
    try {
        if (add)
            co_await m_localStorage.addFavorite(channelId);
        else
            co_await m_localStorage.removeFavorite(channelId);
    } catch (const std::exception& e) {
        failure = causeText(e);
    }
    // A failed local write ends the operation before the hosted table or the pending lists are
    // touched, so the hosted copy does not get ahead of the device.
    if (failure) {
        result = std::unexpected(CacheFailure((add ? QStringLiteral("Failed to add to favorites: ")
                                                   : QStringLiteral("Failed to remove from favorites: ")) +
                                              *failure));
        co_return result;
    }
    // Signed in, the hosted write decides whether an add happened: a failed one is reported,
    // stays on this device and is sent again by the next read of the favourites.
    if (const std::optional<QString> userId = m_hosted ? m_hosted->signedInUserId() : std::nullopt) {
        std::optional<QString> hostedFailure;
        try {
            if (add) {
                // The opposite pending entry is dropped before the hosted call. Left in place, an
                // old removal would be sent by the next read and undo this add.
                forgetPendingRemoval(*userId, channelId);
                co_await m_hosted->addToFavorites(channelId, *channelName, *userId);
                // Success also settles an earlier failed add of the same channel, which would
                // otherwise be sent again.
                forgetPendingFavorite(*userId, channelId);
            } else {
                // Mirrors the add: a waiting add is dropped first so that it cannot bring the
                // channel back, and a waiting removal is cleared once the table has taken this
                // one.
                forgetPendingFavorite(*userId, channelId);
                co_await m_hosted->removeFromFavorites(channelId, *userId);
                forgetPendingRemoval(*userId, channelId);
            }
        } catch (const std::exception& e) {
            hostedFailure = causeText(e);
        }
        if (hostedFailure && add) {
            // Has its own handler so that a failure to store the entry is only logged and the
            // hosted failure below is still reported.
            try {
                rememberPendingFavorite(*userId, {channelId, *channelName});
            } catch (const std::exception& e) {
                qCWarning(lcStorage).noquote()
                    << "⚠️ Could not keep the favourite to send again:" << causeText(e);
            }
            result = std::unexpected(
                ServerFailure(QStringLiteral("Failed to add to favorites: ") + *hostedFailure));
        } else if (hostedFailure) {
            // The result stays a success, since the local removal is already done. The pending
            // entry keeps the next read from showing the channel again while the table still lists
            // it.
            qCWarning(lcStorage).noquote()
                << "⚠️ Failed to remove favorite from Supabase:" << *hostedFailure;
            try {
                m_pendingRemovals.add(*userId, channelId);
            } catch (const std::exception& e) {
                qCWarning(lcStorage).noquote()
                    << "⚠️ Could not keep the removal to send again:" << causeText(e);
            }
        } else {
            qCDebug(lcStorage).noquote()
                << (add ? "☁️ Favorite synced to Supabase:" : "☁️ Favorite removed from Supabase:")
                << channelId;
        }
    }
    co_return result;
}

// One key per user, so accounts sharing a device do not send each other's changes.
QString ChannelRepositoryImpl::pendingFavoritesKey(const QString& userId)
{
    return QStringLiteral("pending_favorite_adds_") + userId;
}

QList<ChannelRepositoryImpl::PendingFavorite>
ChannelRepositoryImpl::pendingFavorites(const QString& userId) const
{
    QList<PendingFavorite> pending;
    const QStringList stored =
        m_localStorage.getSetting<QStringList>(pendingFavoritesKey(userId)).value_or(QStringList());
    // Each entry is the id, a line feed, then the name.
    for (const QString& entry : stored) {
        // Splits at the first line feed, so a name may contain further ones but an id may not.
        // "ch7\nNews" splits at 3 into "ch7" and "News". An entry without a line feed (-1) or with
        // an empty id (0) is skipped.
        const qsizetype split = entry.indexOf(QLatin1Char('\n'));
        if (split > 0)
            pending.append({entry.left(split), entry.mid(split + 1)});
    }
    return pending;
}

// Replaces the user's whole stored list, so callers read it first, change the copy and pass back
// the complete result.
void ChannelRepositoryImpl::storePendingFavorites(const QString& userId,
                                                  const QList<PendingFavorite>& pending)
{
    QStringList stored;
    for (const PendingFavorite& entry : pending)
        stored.append(entry.id + QLatin1Char('\n') + entry.name);
    m_localStorage.preferences().set(pendingFavoritesKey(userId), stored);
}

void ChannelRepositoryImpl::rememberPendingFavorite(const QString& userId, const PendingFavorite& favorite)
{
    QList<PendingFavorite> pending = pendingFavorites(userId);
    // An id is queued at most once, and the entry already waiting keeps its name and position.
    for (const PendingFavorite& entry : pending) {
        if (entry.id == favorite.id)
            return;
    }
    pending.append(favorite);
    storePendingFavorites(userId, pending);
}

// Catches its own errors because changeFavorite calls it inside the try around the hosted write;
// an exception escaping after a successful add would be mistaken for a failed one.
void ChannelRepositoryImpl::forgetPendingFavorite(const QString& userId, const QString& channelId)
{
    try {
        QList<PendingFavorite> pending = pendingFavorites(userId);
        const qsizetype before = pending.size();
        pending.removeIf([&](const PendingFavorite& entry) { return entry.id == channelId; });
        // The preferences are written only when an entry was actually removed.
        if (pending.size() != before)
            storePendingFavorites(userId, pending);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote()
            << "⚠️ Could not update the favourites to send again:" << causeText(e);
    }
}

// Tries each waiting add separately, so one failure does not hold up the rest. With two entries of
// which only the second fails, the first leaves the stored list and the second is returned. If the
// list cannot be read, nothing is sent and the answer is empty.
QCoro::Task<QList<ChannelRepositoryImpl::PendingFavorite>>
ChannelRepositoryImpl::sendPendingFavorites(QString userId)
{
    QList<PendingFavorite> unsent;
    QList<PendingFavorite> pending;
    try {
        pending = pendingFavorites(userId);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote()
            << "⚠️ Could not read the favourites to send again:" << causeText(e);
    }
    for (const PendingFavorite& entry : pending) {
        bool sent = false;
        try {
            co_await m_hosted->addToFavorites(entry.id, entry.name, userId);
            sent = true;
        } catch (const std::exception& e) {
            qCDebug(lcStorage).noquote() << "⚠️ Favourite still not sent:" << causeText(e);
        }
        // An entry is forgotten only after the service took it. Forgetting reads the stored list
        // afresh, so adds queued during the co_await are kept and not overwritten by the copy
        // being looped over.
        if (sent)
            forgetPendingFavorite(userId, entry.id);
        else
            unsent.append(entry);
    }
    co_return unsent;
}

void ChannelRepositoryImpl::forgetPendingRemoval(const QString& userId, const QString& channelId)
{
    try {
        m_pendingRemovals.remove(userId, channelId);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote()
            << "⚠️ Could not update the removals to send again:" << causeText(e);
    }
}

// The counterpart for removals, again one attempt per id. The returned ids matter to getFavorites,
// which hides them from the hosted list; an id missing here would reappear as a favourite.
QCoro::Task<QStringList> ChannelRepositoryImpl::sendPendingRemovals(QString userId)
{
    QStringList unsent;
    QStringList pending;
    try {
        pending = m_pendingRemovals.of(userId);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << "⚠️ Could not read the removals to send again:" << causeText(e);
    }
    for (const QString& channelId : pending) {
        bool sent = false;
        try {
            co_await m_hosted->removeFromFavorites(channelId, userId);
            sent = true;
        } catch (const std::exception& e) {
            qCDebug(lcStorage).noquote() << "⚠️ Favourite removal still not sent:" << causeText(e);
        }
        // A failed id needs no new write, since it was not taken out of the pending list and waits
        // there for the next read.
        if (sent)
            forgetPendingRemoval(userId, channelId);
        else
            unsent.append(channelId);
    }
    co_return unsent;
}

}  // namespace zuvelo
