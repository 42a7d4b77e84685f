/*
 * Keeps the last tab and route in the preferences together with the time of saving, and hands them
 * back only while that time is recent enough. Saving writes three keys, reading needs all three,
 * and clearing removes them. Exceptions stop inside each member function, so callers see an empty
 * result at worst. The age calculation is a free function that the player state service shares.
 */
#include "services/navigation_state_service.h"

#include "core/logging/log.h"

namespace zuvelo {
namespace {
// These are the stored key names: after a rename, state saved under the old name reads as missing
// and is no longer cleared.
const QString kTab = QStringLiteral("last_active_tab");
const QString kRoute = QStringLiteral("last_active_route");
const QString kTimestamp = QStringLiteral("last_navigation_timestamp");
}  // namespace

qint64 elapsedWhole(const Clock& clock, qint64 savedMs, std::chrono::milliseconds unit)
{
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
    // With a unit of one minute, 30 min 59 s gives 30, and a time 30 s in the future gives 0. The
    // unit must not be zero.
    return (nowMs - savedMs) / unit.count();  // truncates toward zero, as ages are counted
}

void NavigationStateService::saveNavigationState(const QString& route, int tabIndex)
{
    try {
        m_prefs.set(kTab, qint64(tabIndex));
        m_prefs.set(kRoute, route);
        // The time goes last, so a first save that throws earlier leaves no time, and reading
        // returns nothing.
        m_prefs.set(kTimestamp, qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           m_clock->now().time_since_epoch())
                                           .count()));
        qCDebug(lcApp).noquote()
            << QStringLiteral("📍 Navigation state saved: tab=%1, route=%2").arg(tabIndex).arg(route);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "❌ Failed to save navigation state:" << e.what();
    }
}

std::optional<NavigationStateService::State> NavigationStateService::getLastNavigationState()
{
    try {
        const auto tab = m_prefs.get<qint64>(kTab);
        const auto route = m_prefs.get<QString>(kRoute);
        const auto timestamp = m_prefs.get<qint64>(kTimestamp);
        if (!tab || !route || !timestamp)
            return std::nullopt;
        // At 30 whole minutes the state is returned; at 31 it is cleared.
        if (elapsedWhole(*m_clock, *timestamp, std::chrono::minutes(1)) < kRecentMinutes)
            return State{int(*tab), *route, QDateTime::fromMSecsSinceEpoch(*timestamp)};
        clearNavigationState();
        return std::nullopt;
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "❌ Failed to get last navigation state:" << e.what();
        return std::nullopt;
    }
}

void NavigationStateService::clearNavigationState()
{
    try {
        m_prefs.remove(kTab);
        m_prefs.remove(kRoute);
        m_prefs.remove(kTimestamp);
        qCDebug(lcApp) << "🗑️ Navigation state cleared";
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "❌ Failed to clear navigation state:" << e.what();
    }
}

}  // namespace zuvelo
