#pragma once

#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"
#include "platform/storage/secret_store.h"

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zuvelo::testing {

// The private stack of this test run, as the CTest fixture described it (stack.env).
struct Devstack {
    QUrl backendUrl;
    QString anonKey;
    QString serviceRoleKey;  // opens the test endpoints (mailbox, fault injection)
    QString demoEmail;
    QString demoPassword;
    QString xtreamUser;
    QByteArray jwtSecret;

    static const Devstack& get();
};

// Runs a task to its end on a nested event loop; its exception reaches the caller.
template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

void await(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Runs a call that must fail and hands back its HostedError.
template <typename T> HostedError errorOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const HostedError& error) {
        return error;
    }
    throw std::runtime_error("the call succeeded");
}

std::unique_ptr<HostedBackendClient> makeClient(SecretStore& store, const Clock& clock = Clock::system());

// An address no other test uses.
QString uniqueEmail(const QString& tag);
// The newest one-time code the stack "mailed" to the address.
QString latestCode(const QString& email);
// Signs up a new, confirmed user and leaves the client signed in as that user.
HostedSession createUser(HostedBackendClient& client, const QString& tag,
                         const QString& password = QStringLiteral("secret-pass-1"));

// A token signed with the stack's secret, for cases the server must refuse.
QByteArray signToken(const QJsonObject& claims);

// A request to the gateway straight over HTTP, with the anonymous key unless headers say
// otherwise.
struct RawReply {
    int status = 0;
    QJsonDocument json;
    QHash<QByteArray, QByteArray> headers;
};
RawReply rawRequest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {}, bool withApiKey = true);

// The gateway fails the request to /rest/v1/<table> with this method (500, once, after `skip`
// matching ones went through) for this user.
void injectRestFault(const QString& table, const QString& method, int skip, const QString& userId);

}  // namespace zuvelo::testing
