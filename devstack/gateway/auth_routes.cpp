/*
 * Answers the HTTP endpoints under /auth/v1 for accounts and sessions, plus a service-role route
 * that reads back the one-time codes sent to an address. A request first passes a key check, then
 * a handler method reads its JSON body or query, works through SQL on the auth schema and replies
 * with JSON. Sign-up, OTP and recovery store a code, verify spends it, and both verify and the two
 * token grants end in sessionReply, which issues the tokens. State lives in the database: codes,
 * mailbox rows, guess counts, sessions and chains of refresh tokens. Guesses must be counted
 * before they are checked, and the send interval checked before a code is stored, because both
 * limits are worked out from those rows.
 */
#include "auth_routes.h"

#include "access_token.h"
#include "database.h"
#include "fault_book.h"
#include "gateway_config.h"
#include "http_reply.h"
#include "jwt.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <memory>
#include <variant>

namespace zuvelo::devstack {

namespace {

Q_LOGGING_CATEGORY(lcGatewayAuth, "devstack.auth")

constexpr int kMinPasswordLength = 6;

// The kinds of code that a verification of each type accepts: sign-up and e-mail codes sign in,
// recovery codes recover, and nothing is ever sent that verifies as an invite or a new address.
const QHash<QString, QString>& codeKindsOf()
{
    // The values are PostgreSQL array literals, bound in verify as `kind = any(?::text[])`. An
    // empty `{}` matches no row, so "invite" passes the check for a known type and then fails as
    // an expired code (403), while a type missing from this table is refused with 400.
    static const QHash<QString, QString> kinds{{"email", "{email,signup}"},
                                               {"signup", "{email,signup}"},
                                               {"magiclink", "{email,signup}"},
                                               {"recovery", "{recovery}"},
                                               {"invite", "{}"},
                                               {"email_change", "{}"}};
    return kinds;
}

QString normalizedEmail(const QJsonObject& body)
{
    return body.value("email").toString().trimmed().toLower();
}

// Malformed JSON, or JSON whose top level is not an object, comes out as an empty object. Handlers
// therefore see such a body as one with its fields missing, and their own checks and defaults
// decide the reply.
QJsonObject parseObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// One instance serves the routes registered below. It keeps nothing about a request in its
// members, so what one call must pass to the next goes through arguments or the database.
class AuthHandler {
public:
    AuthHandler(Database& db, const Jwt& jwt, const GatewayConfig& config, FaultBook& faults)
        : m_db(db),
          m_jwt(jwt),
          m_config(config),
          m_faults(faults)
    {}

    // Both error shapes: the current one when the client names the API version, else the old.
    QHttpServerResponse error(const QHttpServerRequest& request, int status, const QString& code,
                              const QString& message, const QJsonObject& extra = {}) const
    {
        // `extra` goes in first, so the standard fields win if a name occurs twice. For a short
        // password the current shape has `code` "weak_password"; the old shape has the number 422
        // in `code` and the text in `error_code`.
        QJsonObject body = extra;
        if (!requestHeader(request, "x-supabase-api-version").isEmpty()) {
            body.insert("code", code);
            body.insert("message", message);
        } else {
            body.insert("code", status);
            body.insert("error_code", code);
            body.insert("msg", message);
        }
        auto response = jsonReply(status, body);
        // The header carries the text code in both shapes, so a client can read it without knowing
        // which body it got.
        response.setHeader("x-sb-error-code", code.toUtf8());
        return response;
    }

    QHttpServerResponse serverError(const QHttpServerRequest& request, const Database::Outcome& outcome) const
    {
        // The SQL state and message go to the log; the client gets a general text. An unreachable
        // database becomes 503, other failures 500, so a client can tell an outage worth retrying
        // from a failed statement.
        qCWarning(lcGatewayAuth) << "❌ database:" << outcome.sqlState << outcome.message;
        if (Database::unavailable(outcome))
            return unavailable(request);
        return error(request, 500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"));
    }

    QHttpServerResponse unavailable(const QHttpServerRequest& request) const
    {
        return error(request, 503, QStringLiteral("unexpected_failure"),
                     QStringLiteral("The service is unavailable, try again later"));
    }

    // The token endpoint, where a test's fault for the refresh token's user may strike first.
    void token(const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        // Just the refresh grant looks for a fault, since its token names a user before anything
        // is changed. A password grant gets no fault and goes straight to its work.
        const bool refresh =
            formQuery(request).queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded) ==
            QLatin1String("refresh_token");
        const auto fault =
            refresh ? m_faults.take(request.url().path(), ownerOfRefreshToken(request)) : std::nullopt;
        // This calls the one-argument overload of token. Passing the same work for both cases
        // means a dropped reply leaves the database as a delivered one would, so the client's
        // repeat with the old token exercises the reuse branch of refreshGrant.
        const auto work = [&] { return token(request); };
        answer(request, std::move(responder), fault, work, work);  // a drop still rotates the token
    }

    // Answers with work(), unless a fault strikes: then as the fault says, where a "drop" does
    // only workWhenDropped (what still happens when the answer is lost).
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder,
                const std::optional<FaultBook::Fault>& fault,
                const std::function<QHttpServerResponse()>& work,
                const std::function<QHttpServerResponse()>& workWhenDropped)
    {
        // The responder is moved on both paths and can be used once, so the normal path has to
        // return before the fault path is reached.
        if (!fault) {
            work().write(std::move(responder));
            return;
        }
        // The callback builds the reply for a fault that carries a status, in the same error shape
        // as real failures, so clients exercise their ordinary error handling.
        answerWithFault(*fault, std::move(responder), workWhenDropped, [&](int status) {
            return error(request, status, QStringLiteral("unexpected_failure"),
                         QStringLiteral("Injected failure"));
        });
    }

    QHttpServerResponse token(const QHttpServerRequest& request)
    {
        // The grant type comes from the request's query while the credentials come from the JSON
        // body. An absent grant type is an empty string and ends in the same 400 as an unknown
        // one.
        const QString grant =
            formQuery(request).queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
        const QJsonObject body = parseObject(request.body());
        if (grant == "password")
            return passwordGrant(request, body);
        if (grant == "refresh_token")
            return refreshGrant(request, body);
        return error(request, 400, QStringLiteral("validation_failed"),
                     QStringLiteral("unsupported_grant_type"));
    }

    QHttpServerResponse signup(const QHttpServerRequest& request)
    {
        const QJsonObject body = parseObject(request.body());
        const QString email = normalizedEmail(body);
        const QString password = body.value("password").toString();
        if (!email.contains(u'@'))
            return error(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Unable to validate email address: invalid format"));
        if (password.size() < kMinPasswordLength)
            return weakPassword(request);
        // The lookup splits sign-up three ways: a confirmed address gets a made-up user, an
        // unconfirmed one gets another code, and a new one is inserted. Column 1 is the confirmed
        // flag that the first split reads.
        const auto existing = m_db.run(
            QStringLiteral("select id::text, email_confirmed_at is not null from auth.users where email = ?"),
            {email});
        if (!existing.ok)
            return serverError(request, existing);
        if (!existing.rows.isEmpty()) {
            if (existing.value(0, 1).toBool()) {
                // The address is taken: an obfuscated user without identities, not an error,
                // so sign-up cannot be used to learn which addresses exist.
                const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                // The id is random on each call and matches no account, and no code is sent. The
                // empty `identities` list is what sets this reply apart from a real new user.
                return jsonReply(
                    200, QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                     {"aud", "authenticated"},
                                     {"role", "authenticated"},
                                     {"email", email},
                                     {"phone", ""},
                                     {"app_metadata",
                                      QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}},
                                     {"user_metadata", QJsonObject()},
                                     {"identities", QJsonArray()},
                                     {"created_at", now},
                                     {"updated_at", now},
                                     {"is_anonymous", false}});
            }
            // A fresh code for an address still unconfirmed is a code e-mail like any other.
            if (auto limited = sendLimit(request, email))
                return std::move(*limited);
            // The existing row is left as it is: the password and `data` of the repeated request
            // are not stored, and the reply shows the user already on file.
            sendCode(email, QStringLiteral("signup"));
            return userReply(request, existing.value().toString());
        }
        // A missing or non-object `data` becomes an empty object and so the text `{}`, which keeps
        // the `::jsonb` cast in the insert valid.
        const QString metadata =
            QString::fromUtf8(QJsonDocument(body.value("data").toObject()).toJson(QJsonDocument::Compact));
        // The database hashes the password with bcrypt at cost 8. The salt and cost are part of
        // the stored hash, which is why later checks call `crypt(?, encrypted_password)` with the
        // hash itself as second argument and compare the result with it.
        const auto created =
            m_db.run(QStringLiteral("insert into auth.users (email, encrypted_password, raw_user_meta_data) "
                                    "values (?, crypt(?, gen_salt('bf', 8)), ?::jsonb) returning id::text"),
                     {email, password, metadata});
        if (!created.ok)
            return serverError(request, created);
        qCInfo(lcGatewayAuth) << "👤 signed up" << email;
        // sendCode reports a failure to the log alone, so the account exists and the reply is a
        // success even if no code could be stored. The user can ask again through sign-up or OTP.
        sendCode(email, QStringLiteral("signup"));
        return userReply(request, created.value().toString());
    }

    QHttpServerResponse otp(const QHttpServerRequest& request)
    {
        const QJsonObject body = parseObject(request.body());
        const QString email = normalizedEmail(body);
        if (!email.contains(u'@'))
            return error(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Unable to validate email address: invalid format"));
        // Leaving out `create_user` counts as true, so a plain OTP request for an unknown address
        // creates the account. A client that wants sign-in alone has to send false, and then gets
        // 422 for an unknown address.
        const bool createUser = body.value("create_user").toBool(true);
        if (auto limited = sendLimit(request, email))
            return std::move(*limited);
        const auto existing = m_db.run(QStringLiteral("select 1 from auth.users where email = ?"), {email});
        if (!existing.ok)
            return serverError(request, existing);
        if (existing.rows.isEmpty()) {
            if (!createUser)
                return error(request, 422, QStringLiteral("otp_disabled"),
                             QStringLiteral("Signups not allowed for otp"));
            const QString metadata = QString::fromUtf8(
                QJsonDocument(body.value("data").toObject()).toJson(QJsonDocument::Compact));
            // No password is given here. passwordGrant skips rows whose `encrypted_password` is
            // null, so such a user signs in by code until updateUser sets a password.
            const auto created = m_db.run(
                QStringLiteral("insert into auth.users (email, raw_user_meta_data) values (?, ?::jsonb)"),
                {email, metadata});
            if (!created.ok)
                return serverError(request, created);
        }
        // The kind "email" is accepted by verify for the types "email", "signup" and "magiclink",
        // so the client may name any of the three.
        sendCode(email, QStringLiteral("email"));
        return jsonReply(200, QJsonObject());
    }

    QHttpServerResponse recover(const QHttpServerRequest& request)
    {
        const QString email = normalizedEmail(parseObject(request.body()));
        if (auto limited = sendLimit(request, email))
            return std::move(*limited);
        const auto existing = m_db.run(QStringLiteral("select 1 from auth.users where email = ?"), {email});
        if (!existing.ok)
            return serverError(request, existing);
        // An address without an account stores no code and falls through to the same empty 200
        // reply.
        if (!existing.rows.isEmpty())
            sendCode(email, QStringLiteral("recovery"));
        return jsonReply(200, QJsonObject());
    }

    QHttpServerResponse verify(const QHttpServerRequest& request)
    {
        const QJsonObject body = parseObject(request.body());
        const QString email = normalizedEmail(body);
        const QString code = body.value("token").toString().trimmed();
        const QString type = body.value("type").toString();
        if (!codeKindsOf().contains(type))
            return error(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Verify requires a verification type"));
        // The guess is counted ahead of the transaction and outside it, so undoing the transaction
        // does not take the count back. The type check comes earlier, so a request with an unknown
        // type uses up no guess.
        const auto admitted = admitGuess(email, QStringLiteral("code"), m_config.codeAttempts,
                                         m_config.codeAttemptWindowSeconds);
        if (!admitted.ok)
            return serverError(request, admitted);
        if (!admitted.value().toBool()) {
            // The reply is the same as for a wrong or expired code; the log line is what tells the
            // two cases apart.
            qCInfo(lcGatewayAuth) << "⚠️ one-time codes refused after too many wrong ones";
            return error(request, 403, QStringLiteral("otp_expired"),
                         QStringLiteral("Token has expired or is invalid"));
        }
        QString userId;
        const auto outcome = m_db.transaction([&] {
            // Finding and spending the code is one statement. The inner select takes the newest
            // row that matches address, hash and kind and is neither used nor expired, and the
            // outer update marks it. The code is compared by its SHA-256 hash, so it must be the
            // exact text sent, leading zeros included.
            auto used = m_db.run(
                QStringLiteral("update auth.one_time_codes set used = true "
                               "where id = (select id from auth.one_time_codes where email = ? "
                               "and code_hash = encode(digest(?, 'sha256'), 'hex') and kind = any(?::text[]) "
                               "and not used and expires_at > now() order by id desc limit 1) returning id"),
                {email, code, codeKindsOf().value(type)});
            // A wrong guess stays counted against the address, whichever of its codes it was
            // aimed at.
            if (!used.ok || used.rows.isEmpty())
                return used;
            // Codes issued before this one are spent too, and the guesses are forgotten.
            auto spent = m_db.run(
                QStringLiteral("update auth.one_time_codes set used = true where email = ?"), {email});
            if (!spent.ok)
                return spent;
            auto forgotten = forgetGuesses(email, QStringLiteral("code"));
            if (!forgotten.ok)
                return forgotten;
            // `coalesce` keeps the first confirmation time when a confirmed user signs in by code
            // again. Recovery codes pass through here too, so recovering an account also confirms
            // its address.
            auto confirmed = m_db.run(
                QStringLiteral(
                    "update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), "
                    "updated_at = now() where email = ? returning id::text"),
                {email});
            userId = confirmed.value().toString();
            return confirmed;
        });
        if (!outcome.ok)
            return serverError(request, outcome);
        // A code that matches nothing is not a database error: the transaction returns an ok
        // outcome with no rows and `userId` stays empty. The same happens if no account has the
        // address. Testing `outcome.ok` alone would let both through to sessionReply.
        if (userId.isEmpty())
            return error(request, 403, QStringLiteral("otp_expired"),
                         QStringLiteral("Token has expired or is invalid"));
        // The empty session id asks for a new session, and `true` records the sign-in time.
        return sessionReply(request, userId, QString(), true);
    }

    QHttpServerResponse getUser(const QHttpServerRequest& request)
    {
        auto who = caller(request);
        if (auto* refused = std::get_if<QHttpServerResponse>(&who))
            return std::move(*refused);
        return userReply(request, std::get<QJsonObject>(who).value("sub").toString());
    }

    QHttpServerResponse updateUser(const QHttpServerRequest& request)
    {
        auto who = caller(request);
        if (auto* refused = std::get_if<QHttpServerResponse>(&who))
            return std::move(*refused);
        const QString userId = std::get<QJsonObject>(who).value("sub").toString();
        const QJsonObject body = parseObject(request.body());
        // Password and `data` are handled independently, one after the other. A body with neither
        // changes nothing and simply answers with the current user.
        if (body.contains("password")) {
            const QString password = body.value("password").toString();
            if (password.size() < kMinPasswordLength)
                return weakPassword(request);
            // The null check matters for users created by OTP: without a stored hash the
            // expression is false, so their first password is accepted. With a hash, it is true
            // exactly when the new password gives the same hash.
            const auto same = m_db.run(QStringLiteral("select encrypted_password is not null and "
                                                      "encrypted_password = crypt(?, encrypted_password) "
                                                      "from auth.users where id = ?::uuid"),
                                       {password, userId});
            if (!same.ok)
                return serverError(request, same);
            if (same.value().toBool())
                return error(request, 422, QStringLiteral("same_password"),
                             QStringLiteral("New password should be different from the old password."));
            // As the real server does, a new password ends every other session of the user.
            const QString sessionId = std::get<QJsonObject>(who).value("session_id").toString();
            // `sessionId` is the caller's own session, taken from the token's claims, and is the
            // one to be kept. Passing another value here would sign the caller out along with the
            // rest.
            const auto updated =
                m_db.transaction([&] { return setPassword(m_db, userId, password, sessionId); });
            if (!updated.ok)
                return serverError(request, updated);
            qCInfo(lcGatewayAuth) << "🔑 password changed; other sessions ended";
        }
        if (body.value("data").isObject()) {
            // `||` merges the top level: `{"a":1,"b":2}` with `{"b":3}` becomes `{"a":1,"b":3}`.
            // Keys the client leaves out survive, a nested object is replaced as a whole, and
            // sending null stores a JSON null and does not remove the key.
            const auto updated = m_db.run(
                QStringLiteral("update auth.users set raw_user_meta_data = raw_user_meta_data || ?::jsonb, "
                               "updated_at = now() where id = ?::uuid"),
                {QString::fromUtf8(
                     QJsonDocument(body.value("data").toObject()).toJson(QJsonDocument::Compact)),
                 userId});
            if (!updated.ok)
                return serverError(request, updated);
        }
        return userReply(request, userId);
    }

    // The sign-out, where a test's fault for the caller may strike first: a refusal, or a
    // connection that drops or hangs.
    void logout(const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        // The token is checked before the fault book is asked, because the fault is looked up by
        // the user in its claims. A refused caller gets the refusal and no fault is taken.
        auto who = caller(request);
        if (auto* refused = std::get_if<QHttpServerResponse>(&who)) {
            refused->write(std::move(responder));
            return;
        }
        const QJsonObject claims = std::get<QJsonObject>(who);
        // A dropped or held sign-out stands for a network that is gone: it never reached the server,
        // so the session stays.
        answer(
            request, std::move(responder),
            m_faults.take(request.url().path(), claims.value("sub").toString()),
            [&] { return signOut(request, claims); }, [] { return emptyReply(204); });
    }

    QHttpServerResponse signOut(const QHttpServerRequest& request, const QJsonObject& claims)
    {
        const QUrlQuery query = formQuery(request);
        const QString scope = query.hasQueryItem("scope") ? query.queryItemValue("scope", QUrl::FullyDecoded)
                                                          : QStringLiteral("global");
        const QString session = claims.value("session_id").toString();
        const QString user = claims.value("sub").toString();
        Database::Outcome outcome;
        // With sessions A, B and C and a token from B, "local" deletes B, "global" deletes all
        // three and "others" deletes A and C. refreshGrant joins `auth.sessions`, so refresh
        // tokens of a deleted session are no longer found. Deleting no row still counts as success
        // and answers 204.
        if (scope == "local")
            outcome = m_db.run(QStringLiteral("delete from auth.sessions where id = ?::uuid"), {session});
        else if (scope == "global")
            outcome = m_db.run(QStringLiteral("delete from auth.sessions where user_id = ?::uuid"), {user});
        else if (scope == "others")
            outcome = m_db.run(
                QStringLiteral("delete from auth.sessions where user_id = ?::uuid and id <> ?::uuid"),
                {user, session});
        else
            return error(request, 400, QStringLiteral("validation_failed"),
                         QStringLiteral("Parameter scope must be one of global, local, others"));
        if (!outcome.ok)
            return serverError(request, outcome);
        qCInfo(lcGatewayAuth) << "🚪 signed out, scope" << scope;
        return emptyReply(204);
    }

    QHttpServerResponse mailbox(const QHttpServerRequest& request)
    {
        const QString email =
            formQuery(request).queryItemValue("email", QUrl::FullyDecoded).trimmed().toLower();
        // `json_agg` over no rows gives null, so `coalesce` turns an empty mailbox into `[]`.
        // Messages come newest first, so a test can take the first entry as the latest code.
        const auto rows =
            m_db.run(QStringLiteral("select coalesce(json_agg(json_build_object('kind', kind, 'code', code, "
                                    "'sent_at', sent_at) order by id desc), '[]'::json)::text "
                                    "from auth.mailbox where email = ?"),
                     {email});
        if (!rows.ok)
            return serverError(request, rows);
        return jsonReply(
            200,
            QJsonObject{{"email", email},
                        {"messages", QJsonDocument::fromJson(rows.value().toString().toUtf8()).array()}});
    }

private:
    // The user whose refresh token the request presents; empty when there is none.
    QString ownerOfRefreshToken(const QHttpServerRequest& request)
    {
        const QString presented = parseObject(request.body()).value("refresh_token").toString();
        if (presented.isEmpty())
            return {};
        // Revoked tokens match as well, so a fault can also strike a reuse attempt. A failed query
        // reads as "no owner" here; refreshGrant runs its own lookup and reports a database error
        // if there is one.
        const auto owner = m_db.run(QStringLiteral("select s.user_id::text from auth.refresh_tokens rt "
                                                   "join auth.sessions s on s.id = rt.session_id "
                                                   "where rt.token = ?"),
                                    {presented});
        return owner.ok && !owner.rows.isEmpty() ? owner.value().toString() : QString();
    }

    // The mailer sends one code e-mail per address in the configured interval, as the real auth
    // server does; asking sooner answers 429 "over_email_send_rate_limit".
    std::optional<QHttpServerResponse> sendLimit(const QHttpServerRequest& request, const QString& email)
    {
        // An interval of zero or less turns the limit off. An empty optional means the caller may
        // go on; otherwise it holds the reply to send.
        if (m_config.otpSendIntervalSeconds <= 0)
            return std::nullopt;
        // Computes the seconds still to wait from the newest mailbox row. With an interval of 60
        // and a code sent 40.5 seconds ago, 19.5 rounds up to 20; after 60 seconds the result is 0
        // or less. The three kinds share one interval, so a sign-up code also delays a recovery
        // code. An address with no mail gives null, which must pass as "no wait".
        const auto wait = m_db.run(
            QStringLiteral(
                "select ceil(extract(epoch from max(sent_at) + make_interval(secs => ?::int) - now()))"
                "::int from auth.mailbox where email = ? and kind in ('email', 'signup', 'recovery')"),
            {QString::number(m_config.otpSendIntervalSeconds), email});
        if (!wait.ok)
            return serverError(request, wait);
        const int seconds = wait.value().toInt();
        if (wait.value().isNull() || seconds <= 0)
            return std::nullopt;
        return error(request, 429, QStringLiteral("over_email_send_rate_limit"),
                     QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                         .arg(seconds));
    }

    // Counts a guess before it is checked, in the one statement that checks the limit, so guesses
    // sent at once cannot all slip in under it: the value is true when this guess may be checked,
    // false when the address has used up its `limit` guesses of this kind in the current window.
    // A right answer forgets the count (forgetGuesses), so only wrong ones stay counted. A window
    // that has run out starts again with this guess.
    Database::Outcome admitGuess(const QString& email, const QString& kind, int limit, qint64 window)
    {
        // With a limit of 5, guesses one to five bring `failures` to 1 through 5 and are admitted.
        // The sixth stores 6 and is refused, and `least` holds it at 6 from then on. Refused
        // guesses leave `window_started_at` alone, so trying on does not prolong the block. "code"
        // and "password" have separate rows, so using up one leaves the other open.
        const QString seconds = QString::number(window);
        return m_db.run(
            QStringLiteral(
                "insert into auth.guess_counts as g (email, kind, failures) values (?, ?, 1) "
                "on conflict (email, kind) do update set "
                "failures = case when g.window_started_at <= now() - make_interval(secs => ?::int) then 1 "
                "else least(g.failures + 1, ?::int + 1) end, "
                "window_started_at = case when g.window_started_at <= now() - make_interval(secs => ?::int) "
                "then now() else g.window_started_at end "
                "returning failures <= ?::int"),
            {email, kind, seconds, limit, seconds, limit});
    }

    Database::Outcome forgetGuesses(const QString& email, const QString& kind)
    {
        // Deletes the row for one kind; the next guess inserts it again with a count of 1. In
        // verify this runs inside the transaction, so the count is cleared together with spending
        // the code.
        return m_db.run(QStringLiteral("delete from auth.guess_counts where email = ? and kind = ?"),
                        {email, kind});
    }

    QHttpServerResponse weakPassword(const QHttpServerRequest& request) const
    {
        return error(request, 422, QStringLiteral("weak_password"),
                     QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength),
                     QJsonObject{{"weak_password", QJsonObject{{"reasons", QJsonArray{"length"}}}}});
    }

    // The claims of the request's access token, or the refusal.
    std::variant<QJsonObject, QHttpServerResponse> caller(const QHttpServerRequest& request)
    {
        using Problem = AccessCheck::Problem;
        const AccessCheck check = checkAccessToken(m_db, m_jwt, bearerToken(request));
        // A missing token is 401 and a rejected one 403, but a database error is 503, so a client
        // does not take an outage for an invalid session and drop its tokens. NoSession leaves the
        // switch for the return below it.
        switch (check.problem) {
        case Problem::None:
            return check.claims;
        case Problem::Missing:
            return error(request, 401, QStringLiteral("no_authorization"),
                         QStringLiteral("This endpoint requires a valid Bearer token"));
        case Problem::Expired:
            return error(request, 403, QStringLiteral("bad_jwt"),
                         QStringLiteral("invalid JWT: unable to parse or verify signature, token has "
                                        "invalid claims: token is expired"));
        case Problem::Invalid:
            return error(
                request, 403, QStringLiteral("bad_jwt"),
                QStringLiteral("invalid JWT: unable to parse or verify signature, signature is invalid"));
        case Problem::DatabaseError:
            return unavailable(request);
        case Problem::NoSession:
            break;
        }
        return error(request, 403, QStringLiteral("session_not_found"),
                     QStringLiteral("Session from session_id claim in JWT does not exist"));
    }

    QHttpServerResponse userReply(const QHttpServerRequest& request, const QString& userId)
    {
        // The database builds the user's JSON, and its text is passed on without being parsed
        // here. A null result means there is no such user and becomes 404.
        const auto user = m_db.run(QStringLiteral("select auth.user_json(?::uuid)::text"), {userId});
        if (!user.ok)
            return serverError(request, user);
        if (user.value().isNull())
            return error(request, 404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
        return rawJsonReply(200, user.value().toString().toUtf8());
    }

    QHttpServerResponse passwordGrant(const QHttpServerRequest& request, const QJsonObject& body)
    {
        const QString email = normalizedEmail(body);
        // The count is keyed by the address as given, whether or not an account has it, so guesses
        // at unknown addresses are limited in the same way.
        const auto admitted = admitGuess(email, QStringLiteral("password"), m_config.passwordAttempts,
                                         m_config.passwordAttemptWindowSeconds);
        if (!admitted.ok)
            return serverError(request, admitted);
        if (!admitted.value().toBool()) {
            qCInfo(lcGatewayAuth) << "⚠️ sign-in refused after too many wrong passwords";
            return error(request, 429, QStringLiteral("over_request_rate_limit"),
                         QStringLiteral("Request rate limit reached"));
        }
        // The password is part of the condition, so an unknown address, an account without a
        // password and a wrong password all return no row and share one reply.
        const auto found =
            m_db.run(QStringLiteral("select id::text, email_confirmed_at is not null from auth.users "
                                    "where email = ? and encrypted_password is not null "
                                    "and encrypted_password = crypt(?, encrypted_password)"),
                     {email, body.value("password").toString()});
        if (!found.ok)
            return serverError(request, found);
        if (found.rows.isEmpty()) {
            qCInfo(lcGatewayAuth) << "⚠️ refused sign-in for" << email;
            return error(request, 400, QStringLiteral("invalid_credentials"),
                         QStringLiteral("Invalid login credentials"));
        }
        // Clearing the count comes before the confirmation check, so a right password for an
        // unconfirmed address does not stay counted as a wrong one. "Email not confirmed" is told
        // just to a caller who gave the right password.
        if (const auto forgotten = forgetGuesses(email, QStringLiteral("password")); !forgotten.ok)
            return serverError(request, forgotten);
        if (!found.value(0, 1).toBool())
            return error(request, 400, QStringLiteral("email_not_confirmed"),
                         QStringLiteral("Email not confirmed"));
        qCInfo(lcGatewayAuth) << "🔐 signed in" << email;
        return sessionReply(request, found.value().toString(), QString(), true);
    }

    QHttpServerResponse refreshGrant(const QHttpServerRequest& request, const QJsonObject& body)
    {
        const QString presented = body.value("refresh_token").toString();
        // The transaction returns a database outcome, so its decision travels out through
        // `result`. NotFound is the starting value because an unknown token returns early without
        // setting it.
        enum class Result { Rotated, Reused, NotFound, AlreadyUsed } result = Result::NotFound;
        QString userId;
        QString sessionId;
        QString handedOut;  // the refresh token of the reply
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            // `for update of rt` locks the token's row until the transaction ends, so a second
            // request with the same token waits and then reads it as revoked. The second column is
            // the seconds since the revocation, and 0 if no time was recorded.
            auto row = m_db.run(
                QStringLiteral(
                    "select rt.revoked, extract(epoch from now() - coalesce(rt.revoked_at, now()))::float8, "
                    "rt.session_id::text, s.user_id::text "
                    "from auth.refresh_tokens rt join auth.sessions s on s.id = rt.session_id "
                    "where rt.token = ? for update of rt"),
                {presented});
            if (!row.ok || row.rows.isEmpty())
                return row;
            sessionId = row.value(0, 2).toString();
            userId = row.value(0, 3).toString();
            // First use: the token is marked revoked here, and its successor is stored afterwards
            // by sessionReply, with the presented token as its parent. That parent link is what
            // the child lookup below relies on.
            if (!row.value(0, 0).toBool()) {
                auto revoke = m_db.run(
                    QStringLiteral("update auth.refresh_tokens set revoked = true, revoked_at = now() "
                                   "where token = ?"),
                    {presented});
                result = Result::Rotated;
                return revoke;
            }
            // A revoked token whose child is still active, presented again within the reuse
            // interval (a lost reply), gets that child again.
            auto child = m_db.run(QStringLiteral("select token from auth.refresh_tokens "
                                                 "where session_id = ?::uuid and parent = ? and not revoked"),
                                  {sessionId, presented});
            if (!child.ok)
                return child;
            // With refreshReuseSeconds at 10, a token revoked 4 seconds ago returns its child, and
            // one revoked 12 seconds ago ends the session. If A was replaced by B and B by C,
            // presenting A finds no active child and ends the session however little time has
            // passed.
            if (!child.rows.isEmpty() && row.value(0, 1).toDouble() <= double(m_config.refreshReuseSeconds)) {
                handedOut = child.value().toString();
                result = Result::Reused;
                return child;
            }
            // Reuse of an old token: the whole family loses its session.
            result = Result::AlreadyUsed;
            // The delete has to be committed, so the refusal is carried by `result` while the
            // outcome stays ok. A failed outcome would be answered as a database error.
            return m_db.run(QStringLiteral("delete from auth.sessions where id = ?::uuid"), {sessionId});
        });
        // This must come before the switch: `result` is set to Rotated even when the revoking
        // update failed, and going by it alone would issue a new token after a failed write.
        if (!outcome.ok)
            return serverError(request, outcome);
        switch (result) {
        case Result::NotFound:
            return error(request, 400, QStringLiteral("refresh_token_not_found"),
                         QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        case Result::AlreadyUsed:
            qCInfo(lcGatewayAuth) << "⚠️ refresh token reused; session revoked";
            return error(request, 400, QStringLiteral("refresh_token_already_used"),
                         QStringLiteral("Invalid Refresh Token: Already Used"));
        case Result::Reused:
            // Passes on the child's token, so a repeated request adds no second branch to the
            // chain; the access token is new all the same.
            return sessionReply(request, userId, sessionId, false, handedOut);
        case Result::Rotated:
            break;
        }
        // The empty refresh token asks for a new one, and `presented` becomes its parent.
        return sessionReply(request, userId, sessionId, false, QString(), presented);
    }

    // A session reply: a new session (or the given one), a refresh token (new, child of parent,
    // or the one handed out already) and a fresh access token.
    QHttpServerResponse sessionReply(const QHttpServerRequest& request, const QString& userId,
                                     QString sessionId, bool signIn, QString refreshToken = {},
                                     const QString& parent = {})
    {
        // Password and code sign-ins set `signIn`; a refresh continues an existing session and
        // leaves the last sign-in time as it was.
        if (signIn) {
            const auto touched = m_db.run(
                QStringLiteral("update auth.users set last_sign_in_at = now() where id = ?::uuid"), {userId});
            if (!touched.ok)
                return serverError(request, touched);
        }
        const IssuedSession issued = issueSession(m_db, m_jwt, m_config, userId, std::move(sessionId),
                                                  std::move(refreshToken), parent);
        if (!issued.outcome.ok)
            return serverError(request, issued.outcome);
        return jsonReply(200, issued.session);
    }

    void sendCode(const QString& email, const QString& kind)
    {
        // `bounded(1000000)` gives 0 to 999999, padded to six digits: 42 becomes "000042". The
        // padded text is what gets hashed and mailed, so dropping the padding in one place would
        // make such codes fail in verify.
        const QString code =
            QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar(u'0'));
        // The table that verify reads holds just the hash. The plain code goes into the mailbox
        // row below, which also sets the time that sendLimit counts from, so both inserts are
        // needed for a code to work and be limited.
        const auto stored = m_db.run(
            QStringLiteral(
                "insert into auth.one_time_codes (email, code_hash, kind, expires_at) "
                "values (?, encode(digest(?, 'sha256'), 'hex'), ?, now() + make_interval(secs => ?::int))"),
            {email, code, kind, QString::number(m_config.otpExpirySeconds)});
        const auto mailed =
            m_db.run(QStringLiteral("insert into auth.mailbox (email, kind, code) values (?, ?, ?)"),
                     {email, kind, code});
        // Nothing is returned to the caller: a failure of either insert shows up in this log line,
        // and the request is still answered as a success.
        if (!stored.ok || !mailed.ok) {
            qCWarning(lcGatewayAuth) << "❌ could not store a one-time code:" << stored.message
                                     << mailed.message;
            return;
        }
        // The code goes to the mailbox only: a log is no place for a credential.
        qCInfo(lcGatewayAuth).noquote() << "📧 one-time code sent to" << email << "(" + kind + ")";
    }

    // These are references, not copies, so the objects given to registerAuthRoutes have to outlive
    // the server's routes.
    Database& m_db;
    const Jwt& m_jwt;
    const GatewayConfig& m_config;
    FaultBook& m_faults;
};

}  // namespace

void registerAuthRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                        FaultBook& faults)
{
    // Each route's callable holds a copy of this pointer, directly or through its wrapper, which
    // keeps the handler alive after this function returns.
    auto handler = std::make_shared<AuthHandler>(db, jwt, config, faults);
    using Method = QHttpServerRequest::Method;
    // Wraps a method so that `check` runs first and a refusal it returns is sent without calling
    // the method. A new route that replies by return value should be registered through this or
    // `guarded`, or it would run without a key check.
    const auto guardedBy = [handler, &jwt](auto check, auto member) {
        return [handler, &jwt, check, member](const QHttpServerRequest& request) {
            if (auto refused = check(request, jwt))
                return std::move(*refused);
            return ((*handler).*member)(request);
        };
    };
    const auto guarded = [guardedBy](auto member) { return guardedBy(&refuseWithoutApiKey, member); };
    // The routes a test's fault may strike answer through their responder, which a "drop" closes
    // and a "hang" holds.
    using Answering = void (AuthHandler::*)(const QHttpServerRequest&, QHttpServerResponder&&);
    // The same key check for methods that write to the responder themselves. The `Answering`
    // parameter type also picks the two-argument overload of `token`; a deduced type would leave
    // `&AuthHandler::token` ambiguous.
    const auto guardedAnswer = [handler, &jwt](Answering member) {
        return [handler, &jwt, member](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (auto refused = refuseWithoutApiKey(request, jwt))
                refused->write(std::move(responder));
            else
                ((*handler).*member)(request, std::move(responder));
        };
    };
    server.route("/auth/v1/token", Method::Post, guardedAnswer(&AuthHandler::token));
    server.route("/auth/v1/signup", Method::Post, guarded(&AuthHandler::signup));
    server.route("/auth/v1/otp", Method::Post, guarded(&AuthHandler::otp));
    server.route("/auth/v1/recover", Method::Post, guarded(&AuthHandler::recover));
    server.route("/auth/v1/verify", Method::Post, guarded(&AuthHandler::verify));
    server.route("/auth/v1/user", Method::Get, guarded(&AuthHandler::getUser));
    server.route("/auth/v1/user", Method::Put, guarded(&AuthHandler::updateUser));
    server.route("/auth/v1/logout", Method::Post, guardedAnswer(&AuthHandler::logout));
    // This route returns codes in plain text, so it asks for the service-role key and not the
    // ordinary API key that the other routes accept.
    server.route("/devstack/v1/mailbox", Method::Get,
                 guardedBy(&refuseWithoutServiceRole, &AuthHandler::mailbox));
}

}  // namespace zuvelo::devstack
