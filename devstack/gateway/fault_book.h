#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo::devstack {

// Faults a test asks for (/devstack/v1/faults, service-role key only): the next requests to a
// path go wrong in a chosen way. A fault may name the user it is for, so tests running side by
// side on one stack do not take each other's.
class FaultBook {
public:
    enum class Mode {
        Status,  // answer with the chosen status, do nothing else
        Hang,    // never answer (the client's time-out)
        Drop,    // do the work, then close the connection without an answer (a lost reply)
    };
    struct Fault {
        Mode mode = Mode::Status;
        int status = 500;
        int remaining = 0;
    };

    // {"path", "userId"?, "status"?, "count"?, "mode"?: "status"|"hang"|"drop"}; count 0 clears.
    // Answers what is wrong with the request, if anything.
    std::optional<QString> set(const QJsonObject& request);
    // Takes one use of the fault for this path and user (or for anyone), if there is one.
    std::optional<Fault> take(const QString& path, const QString& userId);

private:
    static QString key(const QString& path, const QString& userId) { return path + u'\n' + userId; }

    QHash<QString, Fault> m_faults;
};

}  // namespace zuvelo::devstack
