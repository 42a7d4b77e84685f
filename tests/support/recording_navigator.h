/*
 * Turns the three navigation methods into Call records that differ only in their mode, and passes
 * each one through record() to the optional callback. Cancellations are only counted, so they
 * neither appear among the calls nor reach the callback.
 */
#pragma once

#include "services/navigation/navigator.h"

#include <QList>

#include <functional>

namespace zuvelo {

// A navigator that records every call and may react to it (for example to quit a wait).
class RecordingNavigator final : public Navigator {
public:
    enum class Mode { Go, Push, Replace };
    struct Call {
        Mode mode;
        QString location;
        QVariant extra;
    };

    RecordingNavigator() = default;
    explicit RecordingNavigator(std::function<void(const Call&)> onCall) : m_onCall(std::move(onCall)) {}

    void go(const QString& location, const QVariant& extra = {}) override
    {
        record({Mode::Go, location, extra});
    }
    void push(const QString& location, const QVariant& extra = {}) override
    {
        record({Mode::Push, location, extra});
    }
    void replace(const QString& location, const QVariant& extra = {}) override
    {
        record({Mode::Replace, location, extra});
    }

    void cancelPending() override { ++cancels; }

    QList<Call> calls;
    int cancels = 0;

private:
    void record(const Call& call)
    {
        // The call is stored before the callback runs, so a callback that ends a wait leaves the
        // list already complete for the test.
        calls << call;
        // A default-constructed navigator has an empty std::function, and invoking that would
        // throw.
        if (m_onCall)
            m_onCall(call);
    }

    std::function<void(const Call&)> m_onCall;
};

}  // namespace zuvelo
