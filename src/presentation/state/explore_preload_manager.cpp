/*
 * Answers the preload calls with log lines and, in part, the changed signal; the coroutines finish
 * without suspending, and the map is only looked up or cleared.
 */
#include "presentation/state/explore_preload_manager.h"

#include "core/logging/log.h"

namespace zuvelo {

QCoro::Task<void> ExplorePreloadManager::preloadExploreChannels(QList<Channel> channels)
{
    emit changed();
    qCDebug(lcUi) << "Preloading" << channels.size() << "explore channels";
    emit changed();
    co_return;
}

QCoro::Task<void> ExplorePreloadManager::preloadAdjacentChannels(int currentIndex)
{
    qCDebug(lcUi) << "Preloading adjacent channels around index" << currentIndex;
    co_return;
}

QObject* ExplorePreloadManager::getPreloadedController(const QString& channelId) const
{
    return m_preloadedControllers.value(channelId, nullptr);
}

void ExplorePreloadManager::pauseAll()
{
    qCDebug(lcUi) << "Pausing all preloaded players";
    emit changed();
}

void ExplorePreloadManager::clearAll()
{
    // Drops the pointers without deleting the objects, so the map does not act as their owner.
    m_preloadedControllers.clear();
    emit changed();
}

}  // namespace zuvelo
