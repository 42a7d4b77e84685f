#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

class QHttpServerResponse;
class QHttpServerResponder;

namespace zuvelo::devstack {

// Faults a test asks for (/devstack/v1/faults, service-role key only): the next requests to a
// path of the service API ("/api/..."), the table layer ("/rest/v1/...") or the refresh grant go
// wrong in a chosen way (hang and drop only for the refresh grant and the pairing requests), after `skip`
// matching requests have passed. A fault may name the user and the method it is for, so tests running side by
// side on one stack do not take each other's. One book serves every worker thread.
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
        int skip = 0;       // matching requests let through first
        int remaining = 0;  // failures still to give
    };

    // {"path", "userId"?, "method"?, "status"?, "count"?, "skip"?, "mode"?: "status"|"hang"|"drop"};
    // count 0 clears. Answers what is wrong with the request, if anything.
    std::optional<QString> set(const QJsonObject& request);
    // Takes one use of the most specific fault for this path (this user's before anyone's, this
    // method's before any method's), if there is one.
    std::optional<Fault> take(const QString& path, const QString& userId, const QString& method = {});

private:
    static QString key(const QString& path, const QString& method, const QString& userId)
    {
        return path + u'\n' + method + u'\n' + userId;
    }

    QMutex m_mutex;
    QHash<QString, Fault> m_faults;
};

// Answers a request the way its fault says: "status" with statusReply(status) and nothing done;
// "drop" does the work, then closes the connection without an answer; "hang" keeps the
// connection open without an answer until the client gives up (or a minute passes).
void answerWithFault(const FaultBook::Fault& fault, QHttpServerResponder&& responder,
                     const std::function<QHttpServerResponse()>& work,
                     const std::function<QHttpServerResponse(int status)>& statusReply);

}  // namespace zuvelo::devstack
