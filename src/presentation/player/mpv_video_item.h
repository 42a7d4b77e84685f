#pragma once

#include "presentation/player/mpv_engine.h"

#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zuvelo {

// The video surface: a Qt Quick item that owns an MpvEngine and draws its picture through
// libmpv's OpenGL render API, scaled to fit (letterboxed) on black. Needs the OpenGL scene graph
// backend. The render context is created and freed on the render thread; it holds the mpv handle
// so the handle outlives it.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvelo::VideoEngine* engine READ engine CONSTANT)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    VideoEngine* engine() const { return m_engine; }
    Renderer* createRenderer() const override;

    // Where mpv's "new frame" callback reaches the item; cleared when the item goes.
    struct UpdateRelay;

private:
    friend struct UpdateRelay;
    MpvEngine* m_engine;
    std::shared_ptr<UpdateRelay> m_relay;
};

}  // namespace zuvelo
