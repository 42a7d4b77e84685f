#pragma once

#include <QObject>

class QSocketNotifier;

namespace zuvelo {

// Ends the event loop when the process is asked to stop (SIGTERM from a desktop logout or a
// shutdown, SIGINT from a terminal, SIGHUP from a closed one), so a stop takes the road a closed
// window takes: the player keeps its position and the activity session ends. A signal handler
// may only do async-signal-safe work: it writes a byte to a socket pair, and the event loop
// reads it and quits.
class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace zuvelo
