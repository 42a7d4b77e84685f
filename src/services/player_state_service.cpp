/*
 * Stores one played item with its position, save time and owner, and returns it only to that
 * owner. The stream address passes through the cipher on the way in and out, while the rest of the
 * item is kept as JSON text. Reading filters by owner, then age, then position, and only an
 * outdated save is deleted. Exceptions are caught in the public functions, which then report
 * nothing or false.
 */
#include "services/player_state_service.h"

#include "core/logging/log.h"
#include "data/models/saved_player_item.h"
#include "platform/storage/value_cipher.h"
#include "services/navigation_state_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

namespace zuvelo {
namespace {

const QString kChannel = QStringLiteral("last_watched_channel");
const QString kPosition = QStringLiteral("last_playback_position");
const QString kTimestamp = QStringLiteral("last_playback_timestamp");
const QString kOwner = QStringLiteral("last_playback_user");

}  // namespace

// Has no try block of its own, so it is called inside the callers' blocks. A missing owner key is
// an empty optional, which equals no string, so even an empty userId does not match it.
bool PlayerStateService::ownedBy(const QString& userId) const
{
    return m_prefs.get<QString>(kOwner) == userId;
}

void PlayerStateService::savePlayerState(const QString& userId, const Channel& item, double positionSeconds)
{
    try {
        // Encrypting and serialising come before the first write, so a failure here leaves the
        // previous save untouched. The cipher gets kChannel here and again when decrypting; change
        // both calls together.
        const QByteArray text = savedPlayerItemJson(item, m_cipher->encrypt(item.url(), kChannel));
        // Fractions are dropped: 125.9 is stored as 125 and logged as 2m 5s.
        const qint64 seconds = qint64(std::trunc(positionSeconds));
        m_prefs.set(kOwner, userId);
        m_prefs.set(kChannel, QString::fromUtf8(text));
        m_prefs.set(kPosition, seconds);
        m_prefs.set(kTimestamp, qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           m_clock->now().time_since_epoch())
                                           .count()));
        qCDebug(lcPlayer).noquote() << QStringLiteral("💾 Player state saved: %1 at %2m %3s")
                                           .arg(item.name())
                                           .arg(seconds / 60)
                                           .arg(seconds % 60);
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to save player state:" << e.what();
    }
}

std::optional<PlayerStateService::State> PlayerStateService::getLastPlayerState(const QString& userId)
{
    try {
        const auto stored = m_prefs.get<QString>(kChannel);
        const auto position = m_prefs.get<qint64>(kPosition);
        const auto timestamp = m_prefs.get<qint64>(kTimestamp);
        // Another user's save is left in place, so its owner can still get it later.
        if (!stored || !position || !timestamp || !ownedBy(userId))
            return std::nullopt;
        // A save aged 24 h 59 min counts as 24 and is kept; at 25 h it is cleared.
        if (elapsedWhole(*m_clock, *timestamp, std::chrono::hours(1)) > kMaxAgeHours) {
            clearPlayerState();
            return std::nullopt;
        }
        // 299 seconds yields nothing and 300 is returned. The short save stays stored, so
        // wasRecentlyWatching can still be true for it.
        if (*position < kMinimumPositionSeconds)
            return std::nullopt;

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        // Text that fails to parse gives a null document, which is no object either. The throw
        // lands in the catch below, so the result is empty and the keys remain.
        if (!document.isObject())
            throw std::runtime_error("the stored item is not a JSON object");
        const QJsonObject json = document.object();
        const Channel item = channelFromSavedPlayerItem(json, [this](const QString& url) {
            // An address not marked as encrypted is used as it stands.
            return ValueCipher::isEncrypted(url) ? m_cipher->decrypt(url, kChannel) : url;
        });
        return State{item, int(*position), QDateTime::fromMSecsSinceEpoch(*timestamp)};
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to get last player state:" << e.what();
        return std::nullopt;
    }
}

bool PlayerStateService::wasRecentlyWatching(const QString& userId)
{
    try {
        const auto timestamp = m_prefs.get<qint64>(kTimestamp);
        // The timestamp is tested first because it is dereferenced last. 5 min 59 s counts as 5
        // and passes; 6 min does not.
        return timestamp && ownedBy(userId) &&
               elapsedWhole(*m_clock, *timestamp, std::chrono::minutes(1)) < kRecentlyWatchingMinutes;
    } catch (const std::exception&) {
        return false;
    }
}

void PlayerStateService::clearPlayerState()
{
    try {
        // The item goes first: if a later removal throws, getLastPlayerState already finds no
        // channel and returns nothing.
        m_prefs.remove(kChannel);
        m_prefs.remove(kPosition);
        m_prefs.remove(kTimestamp);
        m_prefs.remove(kOwner);
        qCDebug(lcPlayer) << "🗑️ Player state cleared";
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to clear player state:" << e.what();
    }
}

}  // namespace zuvelo
