#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

// The figures of the resume-or-start-over question (ResumePlaybackDialog.qml) and the decision
// whether to ask at all. Positions and lengths are whole seconds.
class ResumePlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Asked only between 5 % and 95 % of the item, both bounds included.
    Q_INVOKABLE static bool needsDialog(int position, int totalDuration);
    // position / totalDuration within 0..1; 0 when the length is unknown.
    Q_INVOKABLE static double progress(int position, int totalDuration);
    // "1h 5m 9s", "5m 9s" or "9s", nothing padded.
    Q_INVOKABLE static QString formatDuration(int seconds);
};

}  // namespace zuvelo
