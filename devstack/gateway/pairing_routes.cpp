/*
 * Hands a signed-in user's account to a TV through a short-lived code, with one row of
 * service.tv_pairings as the state that the three routes share. Generate inserts the row under the
 * code's digest, confirm fills it with a newly issued session, and status reads it back until that
 * session's refresh token is revoked. Each route passes its work through answer, which lets a
 * fault from the fault book take its place. The database, key, configuration and fault book are
 * held by reference, so they must outlive the server's routes.
 */
#include "pairing_routes.h"

#include "access_token.h"
#include "database.h"
#include "fault_book.h"
#include "gateway_config.h"
#include "http_reply.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <memory>

namespace zuvelo::devstack {

namespace {

Q_LOGGING_CATEGORY(lcGatewayPairing, "devstack.pairing")

constexpr int kDefaultCodeSeconds = 600;
// Issued codes have 26 characters; the bound limits how much caller-supplied text is hashed and
// looked up.
constexpr qsizetype kMaxCodeLength = 64;
// Must stay equal to the fixed part of the status route, because its length is what cuts the code
// out of the path.
const QString kStatusPrefix = QStringLiteral("/api/tv-pair/status/");

using Reply = QHttpServerResponse;

// The error shape of all pairing routes, also used for the status of an injected fault.
Reply failure(int status, const QString& message)
{
    return jsonReply(status, QJsonObject{{"success", false}, {"error", message}});
}

// 128 random bits in base32 (26 letters and digits), easy to read out and compare.
QString newCode()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    QString code;
    // Only the low `bits` bits of the buffer are still to be written. At most 4 remain before a
    // byte is added, so 12 is the peak; older bits shifted out at the top have been written
    // already.
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            code += QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // 128 bits give 25 full groups of 5 and leave 3. Those 3 are shifted up by 2 zero bits to form
    // the 26th character, so no random bit is lost.
    if (bits > 0)
        code += QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 31]);
    return code;
}

// The table is keyed by this digest, so a lookup needs exactly the issued text: the same code in
// lower case hashes differently and finds no row.
QString digestOf(const QString& code)
{
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
}

class PairingHandler {
public:
    PairingHandler(Database& db, const Jwt& jwt, const GatewayConfig& config, FaultBook& faults)
        : m_db(db),
          m_jwt(jwt),
          m_config(config),
          m_faults(faults)
    {
        bool ok = false;
        // An unset, non-numeric, zero or negative setting falls back to the default, so a code is
        // not born expired.
        const int seconds = config.environment.value(QStringLiteral("TV_PAIR_CODE_SECONDS")).toInt(&ok);
        m_codeSeconds = ok && seconds > 0 ? seconds : kDefaultCodeSeconds;
    }

    // Runs a pairing request, unless a test's fault for it strikes first.
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder, const QString& userId,
                const std::function<Reply()>& work)
    {
        // The upper-case method name is part of what the fault book matches on, together with the
        // path and the user.
        const QString method = QVariant::fromValue(request.method()).toString().toUpper();
        const auto fault = m_faults.take(request.url().path(), userId, method);
        if (!fault) {
            work().write(std::move(responder));
            return;
        }
        answerWithFault(*fault, std::move(responder), work,
                        [](int status) { return failure(status, QStringLiteral("Injected failure")); });
    }

    // `client`: the address the request came from; it may ask for a few codes a minute.
    Reply generate(const QString& client)
    {
        // Expired rows are removed here, when a new code is asked for. The other routes don't
        // sweep, so their queries test expires_at themselves.
        if (const auto swept = sweep(); !swept.ok)
            return serverError(swept);
        const auto recent =
            m_db.run(QStringLiteral("select count(*) from service.tv_pairings where requested_by = ? "
                                    "and created_at > now() - interval '1 minute'"),
                     {client});
        if (!recent.ok)
            return serverError(recent);
        // The count excludes the code being asked for: with a limit of 5, the fifth request sees 4
        // and passes, the sixth sees 5 and gets 429.
        if (recent.value().toInt() >= m_config.pairingCodesPerMinute) {
            qCInfo(lcGatewayPairing) << "⚠️ pairing code refused: too many asked for";
            return failure(429, QStringLiteral("Too many pairing codes requested. Please try again later."));
        }
        const QString code = newCode();
        // The expiry is computed by the database's clock, the same one that sweep, status and
        // confirm compare it with.
        const auto stored =
            m_db.run(QStringLiteral("insert into service.tv_pairings (code_hash, expires_at, requested_by) "
                                    "values (?, now() + make_interval(secs => ?::int), ?)"),
                     {digestOf(code), m_codeSeconds, client});
        if (!stored.ok)
            return serverError(stored);
        qCInfo(lcGatewayPairing) << "📺 pairing code issued";
        // The plain code leaves in this reply and is not stored, so it cannot be read back from
        // the table later.
        return jsonReply(200, QJsonObject{{"code", code}, {"expires_in", m_codeSeconds}});
    }

    Reply status(const QString& code)
    {
        if (code.isEmpty() || code.size() > kMaxCodeLength)
            return notFound();
        const QString digest = digestOf(code);
        // The left join keeps a row whose refresh token has no match, and coalesce then reports it
        // as revoked. A session that has been deleted therefore counts as spent, just like one
        // whose token was used.
        const auto row =
            m_db.run(QStringLiteral("select p.confirmed_at is not null, p.access_token, p.refresh_token, "
                                    "coalesce(rt.revoked, true) from service.tv_pairings p "
                                    "left join auth.refresh_tokens rt on rt.token = p.refresh_token "
                                    "where p.code_hash = ? and p.expires_at > now()"),
                     {digest});
        if (!row.ok)
            return serverError(row);
        if (row.rows.isEmpty())
            return notFound();
        // Must come before the revoked check: a pending row has no refresh token yet, so column 3
        // is true for it too and the code would be deleted before anyone could confirm it.
        if (!row.value(0, 0).toBool())
            return jsonReply(200, QJsonObject{{"status", "pending"}});
        if (row.value(0, 3).toBool()) {
            // The TV has used its session (or it was ended): the code is spent.
            const auto spent =
                m_db.run(QStringLiteral("delete from service.tv_pairings where code_hash = ?"), {digest});
            if (!spent.ok)
                return serverError(spent);
            return notFound();
        }
        return jsonReply(200, QJsonObject{{"status", "confirmed"},
                                          {"access_token", row.value(0, 1).toString()},
                                          {"refresh_token", row.value(0, 2).toString()}});
    }

    Reply confirm(const QJsonObject& body)
    {
        const QString code = body.value("code").toString();
        const QString access = body.value("access_token").toString();
        const QString refresh = body.value("refresh_token").toString();
        if (code.isEmpty() || code.size() > kMaxCodeLength || access.isEmpty() || refresh.isEmpty())
            return failure(400, QStringLiteral("code, access_token and refresh_token are required"));
        // A database failure during the check is told apart from a bad token, so an outage answers
        // 503 and does not look like an ended login.
        const AccessCheck check = checkAccessToken(m_db, m_jwt, access.toUtf8());
        if (check.problem == AccessCheck::Problem::DatabaseError)
            return failure(503, QStringLiteral("Service temporarily unavailable"));
        if (check.problem != AccessCheck::Problem::None)
            return failure(401, QStringLiteral("Invalid or expired token"));
        const QString userId = check.claims.value("sub").toString();
        const QString sessionId = check.claims.value("session_id").toString();

        // Carries the reason for a refusal out of the transaction, whose Outcome only says whether
        // the database worked. A refusal returns an Outcome that is ok; NoCode is the start value
        // because the empty-row return below leaves it unchanged.
        enum class Result { Confirmed, NoCode, Used, ForeignTokens } result = Result::NoCode;
        const QString digest = digestOf(code);
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            // The refresh token must be the current one of the access token's session: only
            // looked at, never redeemed.
            auto owned = m_db.run(QStringLiteral("select 1 from auth.refresh_tokens where token = ? and "
                                                 "session_id = ?::uuid and not revoked"),
                                  {refresh, sessionId});
            if (!owned.ok)
                return owned;
            if (owned.rows.isEmpty()) {
                result = Result::ForeignTokens;
                return owned;
            }
            // The row lock makes a second confirm of the same code wait for the first, so the two
            // cannot both find it unconfirmed and each issue a session.
            auto row = m_db.run(QStringLiteral("select confirmed_at is not null from service.tv_pairings "
                                               "where code_hash = ? and expires_at > now() for update"),
                                {digest});
            if (!row.ok || row.rows.isEmpty())
                return row;
            if (row.value().toBool()) {
                result = Result::Used;
                return row;
            }
            // Runs inside the transaction and under the row lock, so the new session and the row
            // that hands it out belong to one unit of work.
            const IssuedSession tv = issueSession(m_db, m_jwt, m_config, userId);
            if (!tv.outcome.ok)
                return tv.outcome;
            const QString tvSession = tv.session.value("access_token").toString();
            // The subselect finds the new session's id through its refresh token, so issueSession
            // must already have stored that token. This is why the token is bound twice, once for
            // the lookup and once for the column.
            auto stored = m_db.run(
                QStringLiteral("update service.tv_pairings set confirmed_at = now(), user_id = ?::uuid, "
                               "session_id = (select session_id from auth.refresh_tokens where token = ?), "
                               "access_token = ?, refresh_token = ? where code_hash = ?"),
                {userId, tv.session.value("refresh_token").toString(), tvSession,
                 tv.session.value("refresh_token").toString(), digest});
            result = Result::Confirmed;
            return stored;
        });
        // Checked before result, which already says Confirmed even when the update itself failed.
        if (!outcome.ok)
            return serverError(outcome);
        switch (result) {
        case Result::NoCode:
            return failure(404, QStringLiteral("Invalid or expired pairing code"));
        case Result::Used:
            return failure(409, QStringLiteral("Pairing code already used"));
        case Result::ForeignTokens:
            return failure(401, QStringLiteral("The session tokens do not belong together"));
        case Result::Confirmed:
            break;
        }
        qCInfo(lcGatewayPairing) << "📺 pairing code confirmed; a new session was made for the TV";
        return jsonReply(200, QJsonObject{{"success", true}});
    }

    // The user the confirmation's access token names, for faults set on one user.
    QString confirmingUser(const QHttpServerRequest& request) const
    {
        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
        const auto verified =
            m_jwt.verify(body.value("access_token").toString().toUtf8(), QDateTime::currentSecsSinceEpoch());
        return verified.problem == Jwt::Problem::None ? verified.claims.value("sub").toString() : QString();
    }

private:
    Database::Outcome sweep()
    {
        return m_db.run(QStringLiteral("delete from service.tv_pairings where expires_at <= now()"));
    }

    static Reply notFound() { return failure(404, QStringLiteral("Pairing code not found")); }

    // The SQL state and message go to the log only; the caller gets 503 when the database is
    // unavailable and 500 for other errors.
    Reply serverError(const Database::Outcome& outcome) const
    {
        qCWarning(lcGatewayPairing) << "❌ database:" << outcome.sqlState << outcome.message;
        if (Database::unavailable(outcome))
            return failure(503, QStringLiteral("Service temporarily unavailable"));
        return failure(500, QStringLiteral("Database error"));
    }

    Database& m_db;
    const Jwt& m_jwt;
    const GatewayConfig& m_config;
    FaultBook& m_faults;
    int m_codeSeconds = kDefaultCodeSeconds;
};

}  // namespace

void registerPairingRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                           FaultBook& faults)
{
    // One handler serves the three routes; each lambda holds a share, so it lives as long as the
    // routes do.
    auto handler = std::make_shared<PairingHandler>(db, jwt, config, faults);
    using Method = QHttpServerRequest::Method;
    server.route("/api/tv-pair/generate", Method::Post,
                 [handler](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     const QString client = request.remoteAddress().toString();
                     // No user is known at this point, so the fault lookup gets an empty id. The
                     // work captures locals by reference and must run before this lambda returns.
                     handler->answer(request, std::move(responder), {},
                                     [&] { return handler->generate(client); });
                 });
    // The code is one encoded segment; it is read from the encoded path, so no "/" inside it
    // changes the route.
    server.route("/api/tv-pair/status/<arg>", Method::Get,
                 [handler](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     // For "AB%2FCD" the encoded text has no slash, so it decodes to the single
                     // code "AB/CD". A literal slash gives an empty code, which status answers
                     // with 404.
                     const QString encoded = request.url().path(QUrl::FullyEncoded).mid(kStatusPrefix.size());
                     const QString code =
                         encoded.contains(u'/') ? QString() : QUrl::fromPercentEncoding(encoded.toLatin1());
                     handler->answer(request, std::move(responder), {},
                                     [&] { return handler->status(code); });
                 });
    server.route("/api/tv-pair/confirm", Method::Post,
                 [handler](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     const QJsonDocument doc = QJsonDocument::fromJson(request.body());
                     handler->answer(request, std::move(responder), handler->confirmingUser(request), [&] {
                         // Tested inside the work, so an injected fault is taken first even when
                         // the body is not a JSON object.
                         if (!doc.isObject())
                             return failure(400, QStringLiteral("Invalid JSON body"));
                         return handler->confirm(doc.object());
                     });
                 });
}

}  // namespace zuvelo::devstack
