#pragma once

#include <Qt>

namespace zuvelo {

// What a change of the application's state asks of the root.
enum class LifecycleReaction {
    None,
    Resume,  // restart the activity session
    Pause,   // nothing to end: the heartbeat keeps the session alive
};

// Follows the application's state from the first (active) one. A desktop window reports
// "active"/"inactive" on every focus change; only a return from hidden or suspended is a resume.
class LifecycleWatch {
public:
    LifecycleReaction onStateChanged(Qt::ApplicationState state);

private:
    Qt::ApplicationState m_last = Qt::ApplicationActive;
};

}  // namespace zuvelo
