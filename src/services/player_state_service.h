#pragma once

#include "core/utils/clock.h"
#include "domain/entities/channel.h"
#include "platform/storage/preferences_store.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace zuvelo {

class ValueCipher;

// Remembers the last played item and position so the splash can offer to resume it. The state
// belongs to the user who saved it and is cleared at sign-out; the item's stream address, which
// carries IPTV credentials, is stored encrypted. Never fails: errors are logged and read as
// "nothing".
class PlayerStateService {
public:
    static constexpr int kMinimumPositionSeconds = 300;
    static constexpr int kMaxAgeHours = 24;
    static constexpr int kRecentlyWatchingMinutes = 6;

    struct State {
        Channel channel;
        int positionSeconds = 0;
        QDateTime timestamp;
    };

    PlayerStateService(PreferencesStore prefs, std::shared_ptr<const ValueCipher> cipher,
                       const Clock& clock = Clock::system())
        : m_prefs(std::move(prefs)),
          m_cipher(std::move(cipher)),
          m_clock(&clock)
    {}

    void savePlayerState(const QString& userId, const Channel& item, double positionSeconds);
    // None when nothing is stored for this user, the save is 25 hours old or more (then it is
    // cleared), or the position is under 5 minutes.
    std::optional<State> getLastPlayerState(const QString& userId);
    bool wasRecentlyWatching(const QString& userId);
    void clearPlayerState();

private:
    bool ownedBy(const QString& userId) const;

    PreferencesStore m_prefs;
    std::shared_ptr<const ValueCipher> m_cipher;
    const Clock* m_clock;
};

}  // namespace zuvelo
