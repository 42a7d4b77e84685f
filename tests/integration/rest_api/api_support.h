#pragma once

#include "devstack_support.h"

#include "platform/rest/rest_api_client.h"

#include <QFile>
#include <QNetworkAccessManager>

#include <memory>
#include <stdexcept>

namespace zuvelo::testing {

// A value of the private stack's description (stack.env), e.g. "API_URL".
inline QString stackValue(const QString& name)
{
    QFile file(qEnvironmentVariable("ZUVELO_DEVSTACK_ENV"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no development stack description at ZUVELO_DEVSTACK_ENV");
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(name + u'='))
            return text.mid(name.size() + 1);
    }
    throw std::runtime_error("the stack description lacks a value");
}

// A REST client of the stack's API that sends the hosted client's current access token.
inline std::unique_ptr<RestApiClient> makeApiClient(QNetworkAccessManager& network,
                                                    HostedBackendClient& hosted)
{
    return std::make_unique<RestApiClient>(
        network,
        [&hosted] {
            const auto& session = hosted.auth().currentSession();
            return session ? session->accessToken : QString();
        },
        stackValue(QStringLiteral("API_URL")));
}

// A fault for the next `count` requests to the path; with a user id, only for that user's.
inline void injectFault(const QString& path, int status, int count = 1, const QString& userId = {})
{
    QJsonObject body{{"path", path}, {"status", status}, {"count", count}};
    if (!userId.isEmpty())
        body.insert("userId", userId);
    const RawReply reply =
        rawRequest("POST", QStringLiteral("/devstack/v1/faults"), QJsonDocument(body).toJson(),
                   {{"apikey", Devstack::get().serviceRoleKey.toUtf8()}});
    if (reply.status != 200)
        throw std::runtime_error("the stack refused the fault");
}

}  // namespace zuvelo::testing
