#pragma once

#include <QObject>

#include <memory>

namespace zuvelo {

namespace detail {
// The shared state of a token; emits once when cancelled.
class CancellationState : public QObject {
    Q_OBJECT
public:
    bool cancelled = false;
signals:
    void triggered();
};
}  // namespace detail

// A cheap handle shared between whoever may cancel a long operation (a sign-out) and the
// operation, which checks it between steps and aborts its transfer when it fires. Copies share
// one state. Lives on the thread that made it.
class CancellationToken {
public:
    CancellationToken() : d(std::make_shared<detail::CancellationState>()) {}

    void cancel()
    {
        if (d->cancelled)
            return;
        d->cancelled = true;
        emit d->triggered();
    }
    bool isCancelled() const { return d->cancelled; }
    // Emits triggered() when cancel() is called; for connecting an abort.
    const detail::CancellationState* notifier() const { return d.get(); }

private:
    std::shared_ptr<detail::CancellationState> d;
};

}  // namespace zuvelo
