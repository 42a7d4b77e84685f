/*
 * Passes play, pause and seek on to an optional sender after two checks: the casting flag first,
 * then whether the sender still has an open session. A lost session clears the flag, while a
 * sender that throws only leaves an error text; both emit changed(). The shared instance has no
 * sender, and initialize() logs that casting is unsupported and changes no state.
 */
#include "core/services/cast_service.h"

#include "core/logging/log.h"

#include <cmath>

namespace zuvelo {

CastService& CastService::instance()
{
    static auto* service = new CastService;  // process lifetime
    return *service;
}

CastService::CastService(std::unique_ptr<CastSender> sender, QObject* parent)
    : QObject(parent),
      m_sender(std::move(sender))
{}

CastService::~CastService() = default;

// The casting flag stays as it was, so the next action asks the sender again.
void CastService::fail(const std::exception& e)
{
    qCWarning(lcPlayer).noquote() << "❌ Cast error:" << e.what();
    m_errorMessage = QString::fromUtf8(e.what());
    emit changed();
}

QCoro::Task<> CastService::initialize()
{
    qCDebug(lcPlayer) << "🎬 Initializing Chromecast service...";
    qCDebug(lcPlayer) << "⚠️ Chromecast not supported on this platform";
    co_return;
}

// lostMessage is read after a wait, so it must outlive the call, as string literals do.
QCoro::Task<bool> CastService::sessionOrStop(const char* lostMessage)
{
    // Having no sender counts as a lost session.
    const bool open = m_sender && co_await m_sender->hasSession();
    if (!open) {
        qCWarning(lcPlayer).noquote() << lostMessage;
        m_isCasting = false;
        m_errorMessage = QStringLiteral("Cast session disconnected");
        emit changed();
    }
    co_return open;
}

QCoro::Task<> CastService::play()
{
    if (!m_isCasting) {
        qCDebug(lcPlayer) << "⚠️ Cannot play: Not casting";
        co_return;
    }
    try {
        if (!co_await sessionOrStop("❌ Cannot play: Cast session lost"))
            co_return;
        co_await m_sender->play();
        qCDebug(lcPlayer) << "▶️ Chromecast playback resumed";
    } catch (const std::exception& e) {
        fail(e);
    }
}

QCoro::Task<> CastService::pause()
{
    if (!m_isCasting) {
        qCDebug(lcPlayer) << "⚠️ Cannot pause: Not casting";
        co_return;
    }
    try {
        if (!co_await sessionOrStop("❌ Cannot pause: Cast session lost"))
            co_return;
        co_await m_sender->pause();
        qCDebug(lcPlayer) << "⏸️ Chromecast playback paused";
    } catch (const std::exception& e) {
        fail(e);
    }
}

QCoro::Task<> CastService::seek(double seconds)
{
    if (!m_isCasting) {
        qCDebug(lcPlayer) << "⚠️ Cannot seek: Not casting";
        co_return;
    }
    try {
        if (!co_await sessionOrStop("❌ Cannot seek: Cast session lost"))
            co_return;
        // The sender takes whole seconds: 12.9 goes out as 12, while m_currentPosition keeps 12.9.
        // The position moves only once the sender's task has ended without throwing.
        co_await m_sender->seek(qint64(std::trunc(seconds)));
        m_currentPosition = seconds;
        qCDebug(lcPlayer).noquote() << QStringLiteral("⏩ Chromecast seeked to %1s").arg(seconds);
        emit changed();
    } catch (const std::exception& e) {
        fail(e);
    }
}

}  // namespace zuvelo
