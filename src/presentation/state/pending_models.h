#pragma once

#include "presentation/state/ai_provider.h"
#include "presentation/state/demo_channels_provider.h"
#include "presentation/state/explore_preload_manager.h"

#include <QObject>
#include <QStringList>

// Shared-state entries whose own features come later. Each has the name and the start state the
// root creates it with, so screens can look them up today.
namespace zuvelo {

class VideoCacheManager {};

class PlayerManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class PlaylistProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class PreloadProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

}  // namespace zuvelo
