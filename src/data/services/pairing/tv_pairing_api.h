#pragma once

#include "core/error/exceptions.h"
#include "platform/rest/rest_api_client.h"

#include <QCoreApplication>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace zuvelo {

// A failed pairing request; its text form is "Exception: " and the message, as the pairing
// screens show it.
class PairingException : public AppException {
public:
    explicit PairingException(QString message) : AppException("Exception: ", std::move(message)) {}
};

// A code the service issued for this TV.
struct PairingCode {
    QString code;
    int expiresIn = 600;  // seconds
};

// One status answer: confirmed (with the session the service made for this TV) or still waiting.
struct PairingStatus {
    bool confirmed = false;
    std::optional<QString> refreshToken;
};

// The pairing exchange with the service REST API: the TV asks for a code and polls its status,
// the signed-in device confirms the code with its session. None of the requests carries an
// authorization header; the confirmation names its user by the tokens in its body, so those
// only travel over https (or to this machine). The code is a credential: it goes into the
// status path as one encoded segment and never into the log; tokens never reach the log.
class TVPairingApi {
    Q_DECLARE_TR_FUNCTIONS(TVPairingApi)

public:
    struct Timeouts {
        std::chrono::milliseconds generate{10'000};
        std::chrono::milliseconds status{5'000};
        std::chrono::milliseconds confirm{10'000};
    };

    TVPairingApi(QNetworkAccessManager& network, QString baseUrl, Timeouts timeouts);
    TVPairingApi(QNetworkAccessManager& network, QString baseUrl);

    // Raises PairingException on every failure.
    QCoro::Task<PairingCode> generate() const;
    // Never raises: a time-out, a transport failure, an unreadable body and every status other
    // than a confirming 200 answer "still waiting".
    QCoro::Task<PairingStatus> status(QString code) const;
    // True when the service confirmed the code; raises PairingException otherwise.
    QCoro::Task<bool> confirm(QString code, QString accessToken, QString refreshToken) const;

    // The REST API's host, which the pairing links name.
    QString apiHost() const;
    // What the TV shows: "https://" + host + "/tv-pair?code=" + the encoded code.
    static QString pairingLink(const QString& apiHost, const QString& code);
    static QString statusPath(const QString& code);
    // Tokens may go to this base: https, or http to the loopback interface.
    static bool carriesTokensSafely(const QString& baseUrl);

private:
    RestApiClient m_api;
    Timeouts m_timeouts;
};

}  // namespace zuvelo
