#include "presentation/player/mpv_video_item.h"

#include "core/logging/log.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>

#include <mpv/render_gl.h>

#include <mutex>

namespace zuvelo {

struct MpvVideoItem::UpdateRelay {
    std::mutex mutex;
    MpvVideoItem* item = nullptr;

    // Called by mpv on a thread of its own whenever a new frame is due.
    static void onUpdate(void* context)
    {
        auto* relay = static_cast<UpdateRelay*>(context);
        std::lock_guard lock(relay->mutex);
        if (relay->item)
            QMetaObject::invokeMethod(relay->item, &QQuickItem::update, Qt::QueuedConnection);
    }

    // Called on the render thread when the render context comes up or goes; the engine holds
    // the stream until it is up.
    void surfaceReady(bool ready)
    {
        std::lock_guard lock(mutex);
        if (item) {
            MpvEngine* engine = item->m_engine;
            QMetaObject::invokeMethod(
                item, [engine, ready] { engine->setSurfaceReady(ready); }, Qt::QueuedConnection);
        }
    }
};

namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer final : public QQuickFramebufferObject::Renderer {
public:
    MpvRenderer(std::shared_ptr<mpv_handle> handle, std::shared_ptr<MpvVideoItem::UpdateRelay> relay)
        : m_handle(std::move(handle)),
          m_relay(std::move(relay))
    {}

    ~MpvRenderer() override
    {
        // On the render thread, before the handle may go: the other order crashes.
        if (m_context) {
            mpv_render_context_free(m_context);
            m_relay->surfaceReady(false);
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        if (!m_context && m_handle) {
            mpv_opengl_init_params gl{procAddress, nullptr};
            int advanced = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
                qCWarning(lcPlayer) << "❌ mpv render context could not be created";
                m_context = nullptr;
            } else {
                mpv_render_context_set_update_callback(m_context, &MpvVideoItem::UpdateRelay::onUpdate,
                                                       m_relay.get());
                m_relay->surfaceReady(true);
            }
        }
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override
    {
        QOpenGLFramebufferObject* target = framebufferObject();
        if (m_context) {
            mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
            int flipY = 0;
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            mpv_render_context_render(m_context, params);
        }
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<MpvVideoItem::UpdateRelay> m_relay;
    mpv_render_context* m_context = nullptr;
};

}  // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent),
      m_engine(new MpvEngine(this)),
      m_relay(std::make_shared<UpdateRelay>())
{
    // Unflipped, mpv's picture in the framebuffer is already the way up the item shows it;
    // mirroring it as well stood the picture on its head.
    m_relay->item = this;
}

MpvVideoItem::~MpvVideoItem()
{
    std::lock_guard lock(m_relay->mutex);
    m_relay->item = nullptr;
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const
{
    return new MpvRenderer(m_engine->handle(), m_relay);
}

}  // namespace zuvelo
