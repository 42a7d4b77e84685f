/*
 * Connects the integration tests to a running development stack: it reads the stack's settings,
 * builds clients from them and sends plain HTTP requests. Devstack::get() is the shared source of
 * the address and keys, so its first use in a process reads the settings file. createUser chains
 * the helpers: a fresh address, sign-up, the code fetched through rawRequest, then verification.
 * Network calls run on Qt's event loop, so a QCoreApplication must exist before the first of them.
 */
#include "devstack_support.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

namespace zuvelo::testing {

const Devstack& Devstack::get()
{
    // A static local is initialised once, even with several threads. If the lambda throws, it
    // stays uninitialised and the next call tries again.
    static const Devstack stack = [] {
        const QString path = qEnvironmentVariable("ZUVELO_DEVSTACK_ENV");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no development stack description at ZUVELO_DEVSTACK_ENV");
        QHash<QString, QString> values;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            // Splits at the first '=' only, so A=b=c gives A the value b=c. Lines with no '=' or
            // no name before it are skipped.
            if (equals > 0)
                values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        Devstack result;
        result.backendUrl = QUrl(values.value(QStringLiteral("BACKEND_URL")));
        result.anonKey = values.value(QStringLiteral("ANON_KEY"));
        result.serviceRoleKey = values.value(QStringLiteral("SERVICE_ROLE_KEY"));
        result.demoEmail = values.value(QStringLiteral("DEMO_EMAIL"));
        result.demoPassword = values.value(QStringLiteral("DEMO_PASSWORD"));
        result.xtreamUser = values.value(QStringLiteral("XTREAM_USER"));
        result.jwtSecret = values.value(QStringLiteral("JWT_SECRET")).toUtf8();
        return result;
    }();
    return stack;
}

void await(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    // The template keeps its result in std::optional<T>, which cannot hold void, so the task is
    // wrapped in one that yields true. An exception from the inner task still passes through.
    await(
        [](QCoro::Task<> inner) -> QCoro::Task<bool> {
            co_await inner;
            co_return true;
        }(std::move(task)),
        limit);
}

std::unique_ptr<HostedBackendClient> makeClient(SecretStore& store, const Clock& clock)
{
    HostedClientOptions options;
    options.url = Devstack::get().backendUrl;
    options.anonKey = Devstack::get().anonKey;
    options.timeout = std::chrono::seconds(10);
    return std::make_unique<HostedBackendClient>(options, store, clock);
}

QString uniqueEmail(const QString& tag)
{
    // The counter separates calls within a process and the process id separates test programs
    // running side by side. The random part helps when a process id comes round again.
    static QAtomicInt counter;
    return QStringLiteral("%1-%2-%3-%4@test.zuvelo.local")
        .arg(tag)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->bounded(1000000));
}

RawReply rawRequest(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                    const QList<QPair<QByteArray, QByteArray>>& headers, bool withApiKey)
{
    static QNetworkAccessManager* network = new QNetworkAccessManager(QCoreApplication::instance());
    // The path is appended as text, so it must start with a slash and arrive already
    // percent-encoded.
    QNetworkRequest request(QUrl(Devstack::get().backendUrl.toString() + pathAndQuery));
    if (withApiKey)
        request.setRawHeader("apikey", Devstack::get().anonKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Applied after the defaults, so a caller's header replaces one of the same name; latestCode
    // swaps in the service key this way.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return await([](QNetworkRequest request, QByteArray method, QByteArray body) -> QCoro::Task<RawReply> {
        std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, method, body));
        co_await qCoro(reply.get()).waitForFinished();
        RawReply result;
        // Without an HTTP response the attribute is empty and the status becomes 0. Error statuses
        // are returned, not thrown.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.json = QJsonDocument::fromJson(reply->readAll());
        // Names are stored in lower case, so look them up as "content-range".
        for (const auto& [name, value] : reply->rawHeaderPairs())
            result.headers.insert(name.toLower(), value);
        co_return result;
    }(request, method, body));
}

QString latestCode(const QString& email)
{
    const RawReply reply = rawRequest("GET",
                                      QStringLiteral("/devstack/v1/mailbox?email=") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(email)),
                                      {}, {{"apikey", Devstack::get().serviceRoleKey.toUtf8()}});
    // An empty mailbox or an unexpected reply gives an empty string here, not an error.
    return reply.json.object().value("messages").toArray().first().toObject().value("code").toString();
}

HostedSession createUser(HostedBackendClient& client, const QString& tag, const QString& password)
{
    const QString email = uniqueEmail(tag);
    // Sign-up must come first, because it causes the code that latestCode reads to be sent.
    await(client.auth().signUp(email, password));
    const auto verified =
        await(client.auth().verifyOtp(email, latestCode(email), HostedAuth::OtpType::Signup));
    if (!verified.session)
        throw std::runtime_error("sign-up verification gave no session");
    return *verified.session;
}

QByteArray signToken(const QJsonObject& claims)
{
    constexpr auto base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QByteArray body = QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}})
                                .toJson(QJsonDocument::Compact)
                                .toBase64(base64) +
                            '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64);
    // The signature covers the exact encoded header.payload text and is encoded from the raw
    // digest, not from hex.
    return body + '.' +
           QMessageAuthenticationCode::hash(body, Devstack::get().jwtSecret, QCryptographicHash::Sha256)
               .toBase64(base64);
}

void injectRestFault(const QString& table, const QString& method, int skip, const QString& userId)
{
    // With skip 1 the first matching request passes, the second gets the 500, and later ones pass
    // again.
    const QJsonObject body{{"path", "/rest/v1/" + table},
                           {"method", method},
                           {"status", 500},
                           {"count", 1},
                           {"skip", skip},
                           {"userId", userId}};
    const RawReply reply =
        rawRequest("POST", QStringLiteral("/devstack/v1/faults"), QJsonDocument(body).toJson(),
                   {{"apikey", Devstack::get().serviceRoleKey.toUtf8()}});
    // ASSERT_EQ leaves only this function: the failure is recorded, but the calling test carries
    // on.
    ASSERT_EQ(reply.status, 200);
}

}  // namespace zuvelo::testing
