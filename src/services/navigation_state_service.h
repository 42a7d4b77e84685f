#pragma once

#include "core/utils/clock.h"
#include "platform/storage/preferences_store.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zuvelo {

// Remembers the main navigation's last tab and route, so a restart within half an hour reopens
// it. Never fails: errors are logged and read as "nothing".
class NavigationStateService {
public:
    static constexpr int kRecentMinutes = 31;  // restored when left fewer whole minutes ago

    struct State {
        int tabIndex = 0;
        QString route;
        QDateTime timestamp;
    };

    explicit NavigationStateService(PreferencesStore prefs, const Clock& clock = Clock::system())
        : m_prefs(std::move(prefs)),
          m_clock(&clock)
    {}

    void saveNavigationState(const QString& route, int tabIndex);
    // None when a key is missing or the state is 31 minutes old or more (then it is cleared).
    std::optional<State> getLastNavigationState();
    void clearNavigationState();

private:
    PreferencesStore m_prefs;
    const Clock* m_clock;
};

// Whole minutes or hours between a saved time (ms since the epoch) and now; negative for a time
// in the future, which therefore always counts as recent.
qint64 elapsedWhole(const Clock& clock, qint64 savedMs, std::chrono::milliseconds unit);

}  // namespace zuvelo
