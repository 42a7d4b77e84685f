#pragma once

#include <QObject>

#include <optional>

namespace zuvelo {

// Keeps the screen on while a player plays. Held by count: a player screen that replaces another
// acquires before the old one releases.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual void acquire() = 0;
    virtual void release() = 0;
};

// Inhibits the desktop's screen saver over D-Bus (org.freedesktop.ScreenSaver); where the
// desktop offers no such service it does nothing.
class ScreenSaverWakeLock final : public QObject, public WakeLock {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScreenSaverWakeLock() override;
    void acquire() override;
    void release() override;

private:
    void apply();

    int m_holders = 0;
    bool m_pending = false;
    std::optional<uint> m_cookie;
};

}  // namespace zuvelo
