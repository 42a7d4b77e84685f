#pragma once

#include "domain/entities/channel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace zuvelo {

// What the swipe-explore screen asks for preloaded players. No player is preloaded yet: the map
// stays empty, so every page opens its own player.
class ExplorePreloadManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QCoro::Task<void> preloadExploreChannels(QList<Channel> channels);
    QCoro::Task<void> preloadAdjacentChannels(int currentIndex);
    // The preloaded player of the item; none (null) for every id while nothing is preloaded.
    Q_INVOKABLE QObject* getPreloadedController(const QString& channelId) const;
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void clearAll();

    const QHash<QString, QObject*>& preloadedControllers() const { return m_preloadedControllers; }

signals:
    void changed();

private:
    QHash<QString, QObject*> m_preloadedControllers;
};

}  // namespace zuvelo
