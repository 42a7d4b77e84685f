/*
 * Turns each application state report into a reaction by comparing it with the previous one, which
 * is overwritten only after the comparison.
 */
#include "app/lifecycle_watch.h"

namespace zuvelo {

LifecycleReaction LifecycleWatch::onStateChanged(Qt::ApplicationState state)
{
    const bool resumed = state == Qt::ApplicationActive &&
                         (m_last == Qt::ApplicationHidden || m_last == Qt::ApplicationSuspended);
    m_last = state;
    if (resumed)
        return LifecycleReaction::Resume;
    return state == Qt::ApplicationSuspended ? LifecycleReaction::Pause : LifecycleReaction::None;
}

}  // namespace zuvelo
