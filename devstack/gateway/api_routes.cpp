/*
 * Serves the dev stack's JSON API for accounts, activity sessions, devices, catalogue data and
 * injected faults on top of PostgreSQL. registerApiRoutes builds one ApiHandler that the route
 * lambdas share, and most requests go through its dispatch, which works out the caller, takes an
 * injected fault, parses the body and then runs the member function. The member validates, runs
 * its SQL and turns the outcome into a reply. The two link routes, for Telegram and for password
 * resets, skip dispatch because the key in their path stands in for a signed-in caller.
 */
#include "api_routes.h"

#include "fault_book.h"

#include "access_token.h"
#include "database.h"
#include "gateway_config.h"
#include "http_reply.h"
#include "jwt.h"

#include <QDateTime>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QVariant>

#include <variant>

namespace zuvelo::devstack {

namespace {

Q_LOGGING_CATEGORY(lcGatewayApi, "devstack.api")

constexpr int kMinPasswordLength = 6;
// Used when API_SESSION_TIMEOUT is absent, not a whole number, or not above zero.
constexpr int kDefaultSessionTimeoutSeconds = 600;  // five missed heartbeats
constexpr int kMaxChannelsPerPage = 5000;

using Reply = QHttpServerResponse;

Reply failure(int status, const QString& message)
{
    return jsonReply(status, QJsonObject{{"success", false}, {"error", message}});
}

// The argument counts random bytes, not characters. Base64url makes four characters of three
// bytes, so 18 gives 24 characters, 24 gives 32 and 9 gives 12. Its alphabet needs no escaping in
// a URL path, which the Telegram link depends on.
QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool validEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

// A text member, or a null QString (bound as SQL NULL) when absent or not text.
QString textOrNull(const QJsonObject& body, const char* key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Who calls: the user of a valid access token, or nobody.
struct ApiCaller {
    QString userId;          // empty when anonymous
    QString loginSessionId;  // the sign-in the access token belongs to
    bool signedIn() const { return !userId.isEmpty(); }
};

// Keeps references to the database, the token verifier and the fault book, so those must outlive
// the routes that share this object. Its other members are set in the constructor and not written
// again; what belongs to one request travels in ApiCaller and in locals.
class ApiHandler {
public:
    ApiHandler(Database& db, const Jwt& jwt, const GatewayConfig& config, FaultBook& faults)
        : m_db(db),
          m_jwt(jwt),
          m_faults(faults),
          m_publicBase(QStringLiteral("http://%1:%2").arg(config.host).arg(config.gatewayPort)),
          m_resetIntervalSeconds(config.otpSendIntervalSeconds)
    {
        // "90" gives 90 seconds, while "10m", "-5" or a missing entry fall back to 600. Zero is
        // refused as well, since expireSessions would then close sessions the moment it ran.
        bool ok = false;
        const int timeout = config.environment.value(QStringLiteral("API_SESSION_TIMEOUT")).toInt(&ok);
        m_sessionTimeoutSeconds = ok && timeout > 0 ? timeout : kDefaultSessionTimeoutSeconds;
    }

    // Runs an /api handler: an injected fault first, then the body as a JSON object (empty for
    // requests without one), then the caller.
    template <typename Handler>
    Reply dispatch(const QHttpServerRequest& request, bool needsBody, Handler&& handler)
    {
        // Resolved first because a fault can be tied to a user, but a refusal is held back in the
        // variant. The answers therefore rank: injected fault, then 400 for the body, then the
        // caller's 401 or 503. While a refusal is pending, the fault look-up sees an empty user
        // id.
        auto who = caller(request);
        const QString callerId =
            std::holds_alternative<ApiCaller>(who) ? std::get<ApiCaller>(who).userId : QString();
        // The method is an enum known to Qt's meta-object system, so its text is the enumerator's
        // name: Post becomes "POST".
        const QString method = QVariant::fromValue(request.method()).toString().toUpper();
        if (auto injected = takeFault(request.url().path(), method, callerId))
            return std::move(*injected);
        QJsonObject body;
        if (needsBody) {
            QJsonParseError parseError{};
            const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
            // Valid JSON that is not an object is refused like broken text. An empty body is a
            // parse error too, so these endpoints need at least {}.
            if (parseError.error != QJsonParseError::NoError || !doc.isObject())
                return failure(400, QStringLiteral("Invalid JSON body"));
            body = doc.object();
        }
        // The reply is moved out because QHttpServerResponse cannot be copied. Past this point the
        // variant is known to hold an ApiCaller.
        if (auto* refused = std::get_if<Reply>(&who))
            return std::move(*refused);
        return handler(body, std::get<ApiCaller>(who));
    }

    // ---- accounts -----------------------------------------------------------------------

    Reply registerAccount(const QJsonObject& body, const ApiCaller&)
    {
        const QString email = body.value("email").toString().trimmed().toLower();
        const QString password = body.value("password").toString();
        QString handle = body.value("telegramHandle").toString().trimmed();
        // "@ann" and "ann" are stored alike. A lone "@" becomes empty and counts as no handle, so
        // no link is asked for.
        if (handle.startsWith(u'@'))
            handle.remove(0, 1);
        if (!validEmail(email))
            return failure(400, QStringLiteral("Invalid email address"));
        if (password.size() < kMinPasswordLength)
            return failure(
                400, QStringLiteral("Password should be at least %1 characters").arg(kMinPasswordLength));
        QString name = body.value("name").toString().trimmed();
        if (name.isEmpty())
            name = email.section(u'@', 0, 0);

        // Answers the usual case early. Two registrations at the same moment can both get past it;
        // the unique violation handled after the transaction then gives the second one the same
        // 409.
        const auto taken = m_db.run(QStringLiteral("select 1 from auth.users where email = ?"), {email});
        if (!taken.ok)
            return serverError(taken);
        if (!taken.rows.isEmpty())
            return failure(409, QStringLiteral("An account with this email already exists"));

        // Without a Telegram handle the account is usable at once; with one it waits until the
        // link has been opened.
        const bool needsLink = !handle.isEmpty();
        const QString token = needsLink ? randomText(18) : QString();
        QString userId;
        // The login record, the profile row and the link token belong in one transaction: a login
        // record left behind without its profile would make the next attempt with that address
        // fail with 409.
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            auto created = m_db.run(
                QStringLiteral("insert into auth.users (email, encrypted_password, email_confirmed_at, "
                               "raw_user_meta_data) values (?, crypt(?, gen_salt('bf', 8)), now(), "
                               "jsonb_build_object('full_name', ?::text)) returning id::text"),
                {email, password, name});
            if (!created.ok)
                return created;
            userId = created.value().toString();
            // The login record's new id becomes both id and auth_id here. Later steps depend on
            // the two being equal: resetPassword reads public.users.id, and confirmPasswordReset
            // hands that id to setPassword, which updates auth.users.
            auto row = m_db.run(
                QStringLiteral("insert into public.users (id, auth_id, email, name, phone, country, status, "
                               "telegram_handle) values (?::uuid, ?::uuid, ?, ?, ?, ?, ?, ?)"),
                {userId, userId, email, name, Database::text(textOrNull(body, "phone")),
                 Database::text(textOrNull(body, "country")),
                 needsLink ? QStringLiteral("pending") : QStringLiteral("active"),
                 Database::text(needsLink ? handle : QString())});
            if (!row.ok || !needsLink)
                return row;
            return m_db.run(
                QStringLiteral(
                    "insert into service.telegram_links (token, user_id, handle) values (?, ?::uuid, ?)"),
                {token, userId, handle});
        });
        if (!outcome.ok) {
            // 23505 is PostgreSQL's code for a unique violation.
            if (outcome.sqlState == QLatin1String("23505"))
                return failure(409, QStringLiteral("An account with this email already exists"));
            return serverError(outcome);
        }
        qCInfo(lcGatewayApi) << "👤 registered an account" << (needsLink ? "(Telegram link pending)" : "");
        QJsonObject reply{{"success", true}, {"userId", userId}, {"requiresTelegramLink", needsLink}};
        // The path has to match the route registered for linkTelegram, which receives the token as
        // its argument.
        if (needsLink)
            reply.insert("telegramLinkUrl", m_publicBase + QStringLiteral("/api/telegram/link/") + token);
        return jsonReply(201, reply);
    }

    // Opening the link stands for the Telegram bot's confirmation: the account becomes active.
    Reply linkTelegram(const QString& token)
    {
        const auto linked = m_db.transaction([&]() -> Database::Outcome {
            // Looking the token up and marking it used is one statement, so of two openings at
            // once just one gets a row back. An unknown or used token gives an ok outcome without
            // rows, which leaves the lambda early and becomes the 404 below.
            auto used =
                m_db.run(QStringLiteral("update service.telegram_links set used_at = now() "
                                        "where token = ? and used_at is null returning user_id::text"),
                         {token});
            if (!used.ok || used.rows.isEmpty())
                return used;
            // The chat id is derived from the user id, "devstack-" and ten hex digits of its md5,
            // so a user gets the same one each time. "returning id" matters: without it a
            // successful update would have no rows and be answered as 404.
            auto activated = m_db.run(
                QStringLiteral("update public.users set status = 'active', telegram_linked_at = now(), "
                               "telegram_chat_id = 'devstack-' || substr(md5(id::text), 1, 10), "
                               "updated_at = now() where id = ?::uuid returning id"),
                {used.value().toString()});
            return activated;
        });
        if (!linked.ok)
            return serverError(linked);
        if (linked.rows.isEmpty())
            return failure(404, QStringLiteral("Link not found or already used"));
        return jsonReply(200, QJsonObject{{"success", true}, {"message", "Telegram account linked"}});
    }

    // The new password goes to the user's Telegram chat; here that is the test mailbox.
    Reply resetPassword(const QJsonObject& body, const ApiCaller&)
    {
        const QString email = body.value("email").toString().trimmed().toLower();
        if (!validEmail(email))
            return failure(400, QStringLiteral("Invalid email address"));
        const auto found = m_db.run(QStringLiteral("select id::text, telegram_linked_at is not null "
                                                   "from public.users where lower(email) = ?"),
                                    {email});
        if (!found.ok)
            return serverError(found);
        if (found.rows.isEmpty())
            return failure(404, QStringLiteral("User not found"));
        // Column 1 tells whether telegram_linked_at is set. Registration does not set it,
        // linkTelegram does, so an account whose link has not been opened is turned away here.
        if (!found.value(0, 1).toBool())
            return failure(400, QStringLiteral("No Telegram account is linked to this email"));
        const QString userId = found.value().toString();
        // One reset message per address in the mailer's interval, as with the code e-mails.
        const auto wait = m_db.run(
            QStringLiteral("select ceil(extract(epoch from max(created_at) + make_interval(secs => ?::int) - "
                           "now()))::int from service.password_resets where user_id = ?::uuid"),
            {QString::number(m_resetIntervalSeconds), userId});
        if (!wait.ok)
            return serverError(wait);
        // Without an earlier request max() is NULL and the check passes. Otherwise this is the
        // seconds left, rounded up: with a 60 s interval and a request 45.5 s ago, 14.5 becomes
        // 15. Once the interval is over it is zero or negative.
        if (!wait.value().isNull() && wait.value().toInt() > 0)
            return failure(
                429, QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                         .arg(wait.value().toInt()));
        // The password_resets table gets the SHA-256 of this key, while the key itself goes out
        // through the mailbox. confirmPasswordReset hashes what it receives in the same way to
        // find the row, so the two statements must keep the same digest and encoding.
        const QString key = randomText(24);
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            auto stored =
                m_db.run(QStringLiteral("insert into service.password_resets (key_hash, user_id, expires_at) "
                                        "values (encode(digest(?, 'sha256'), 'hex'), ?::uuid, "
                                        "now() + interval '1 hour')"),
                         {key, userId});
            if (!stored.ok)
                return stored;
            return m_db.run(
                QStringLiteral(
                    "insert into auth.mailbox (email, kind, code) values (?, 'telegram-reset', ?)"),
                {email, key});
        });
        if (!outcome.ok)
            return serverError(outcome);
        qCInfo(lcGatewayApi) << "🔑 sent a password reset key over Telegram";
        return jsonReply(200,
                         QJsonObject{{"success", true},
                                     {"message", "A password reset link has been sent to your Telegram"}});
    }

    // Opening the reset key (the button of the Telegram message) sets a new password and sends it.
    // Every session of the account ends with the old password: whoever knew it is signed out.
    Reply confirmPasswordReset(const QString& key)
    {
        // Nine random bytes make twelve characters, above the minimum registerAccount asks for.
        const QString password = randomText(9);
        QString email;
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            // Unused, unexpired and claimed are settled in this one update, so a key opened twice
            // sets one password. The claim shares a transaction with the steps after it, so a
            // failure further on need not cost the user the key.
            auto used = m_db.run(
                QStringLiteral("update service.password_resets set used_at = now() "
                               "where key_hash = encode(digest(?, 'sha256'), 'hex') and used_at is null "
                               "and expires_at > now() returning user_id::text"),
                {key});
            if (!used.ok || used.rows.isEmpty())
                return used;
            const QString userId = used.value().toString();
            auto updated = setPassword(m_db, userId, password);
            if (!updated.ok)
                return updated;
            // setPassword's outcome carries the address, which the mailbox insert below needs.
            email = updated.value().toString();
            auto stamped = m_db.run(
                QStringLiteral("update public.users set password_reset_at = now() where id = ?::uuid"),
                {userId});
            if (!stamped.ok)
                return stamped;
            return m_db.run(QStringLiteral("insert into auth.mailbox (email, kind, code) values (?, "
                                           "'telegram-password', ?) returning id"),
                            {email, password});
        });
        if (!outcome.ok)
            return serverError(outcome);
        // A key that matched no row leaves the transaction early with an ok outcome and email
        // still empty; that is how this case is told from a database error, answered above.
        if (email.isEmpty())
            return failure(404, QStringLiteral("Reset link not found, used or expired"));
        qCInfo(lcGatewayApi) << "🔑 sent a new password over Telegram";
        return jsonReply(200, QJsonObject{{"success", true},
                                          {"message", "A new password has been sent to your Telegram"}});
    }

    Reply createUser(const QJsonObject& body, const ApiCaller& who)
    {
        // This also turns away anonymous callers, whose empty userId could not be cast to uuid in
        // the queries below.
        if (auto refused = refuseForeign(who, body.value("id")))
            return std::move(*refused);
        // Status and address come from the authentication record, not from the request.
        const auto auth = m_db.run(QStringLiteral("select email, email_confirmed_at is not null "
                                                  "from auth.users where id = ?::uuid"),
                                   {who.userId});
        if (!auth.ok)
            return serverError(auth);
        if (auth.rows.isEmpty())
            return failure(404, QStringLiteral("User not found"));
        const QString email = auth.value(0, 0).toString();
        QString name = body.value("name").toString().trimmed();
        if (name.isEmpty())
            name = email.section(u'@', 0, 0);
        const QString status =
            auth.value(0, 1).toBool() ? QStringLiteral("active") : QStringLiteral("pending");
        const auto created =
            m_db.run(QStringLiteral("insert into public.users (id, auth_id, email, name, status) "
                                    "values (?::uuid, ?::uuid, ?, ?, ?) returning row_to_json(users)::text"),
                     {who.userId, who.userId, email, name, status});
        if (!created.ok) {
            // There is no look-up beforehand as in registerAccount: the unique violation alone
            // tells that the profile exists.
            if (created.sqlState == QLatin1String("23505"))
                return failure(409, QStringLiteral("User already exists"));
            return serverError(created);
        }
        // The new row goes out as PostgreSQL wrote it, with its columns at the top level and no
        // "success" member, unlike the other success replies of this class.
        return rawJsonReply(201, created.value().toString().toUtf8());
    }

    // ---- activity -----------------------------------------------------------------------

    Reply startSession(const QJsonObject& body, const ApiCaller& who)
    {
        const bool guest = body.value("isGuest").toBool(false);
        const QString userId = body.value("userId").toString();
        if (guest) {
            // Account ids are UUIDs and cannot begin with "guest_", so the prefix keeps a caller
            // without a token from opening a session under an account's id.
            if (!userId.startsWith(QLatin1String("guest_")))
                return failure(400, QStringLiteral("A guest session needs an anonymous userId"));
        } else {
            if (!who.signedIn())
                return failure(401, QStringLiteral("Authentication required"));
            if (auto refused = refuseForeign(who, body.value("userId")))
                return std::move(*refused);
        }
        // Without a fingerprint the replacing step below is skipped, and the user's earlier
        // sessions stay open until they are ended or time out.
        const QString fingerprint = textOrNull(body, "deviceFingerprint");
        QString sessionId;
        const auto outcome = m_db.transaction([&]() -> Database::Outcome {
            // One open session per device and user: a new start replaces the old one.
            if (!fingerprint.isEmpty()) {
                auto replaced = m_db.run(
                    QStringLiteral(
                        "update service.activity_sessions set ended_at = now(), end_reason = 'replaced' "
                        "where user_id = ? and device_fingerprint = ? and ended_at is null"),
                    {userId, fingerprint});
                if (!replaced.ok)
                    return replaced;
            }
            // A missing or mistyped deviceInfo becomes an empty object, so the jsonb cast below
            // gets "{}" and not an empty text.
            const QJsonObject deviceInfo = body.value("deviceInfo").toObject();
            // login_session_id ties this session to the sign-in behind the token, which
            // removeDevice uses later to sign the device out. The sub-select gives NULL when no
            // such sign-in exists and compares as text, so an odd value cannot break a cast.
            // Guests are stored without one, even when they sent a valid token.
            auto created = m_db.run(
                QStringLiteral(
                    "insert into service.activity_sessions (user_id, is_guest, user_email, user_name, "
                    "device_info, device_fingerprint, ip_address, first_install_date, login_session_id) "
                    "values (?, ?, ?, ?, ?::jsonb, ?, ?, ?, "
                    "(select id from auth.sessions where id::text = ?)) returning id::text"),
                {userId, guest, Database::text(textOrNull(body, "userEmail")),
                 Database::text(textOrNull(body, "userName")),
                 QString::fromUtf8(QJsonDocument(deviceInfo).toJson(QJsonDocument::Compact)),
                 Database::text(fingerprint), Database::text(textOrNull(body, "ipAddress")),
                 Database::text(textOrNull(body, "firstInstallDate")),
                 Database::text(guest ? QString() : who.loginSessionId)});
            sessionId = created.value().toString();
            return created;
        });
        if (!outcome.ok)
            return serverError(outcome);
        qCInfo(lcGatewayApi) << "📱 session started" << (guest ? "(guest)" : "");
        return jsonReply(200, QJsonObject{{"success", true}, {"sessionId", sessionId}});
    }

    Reply heartbeat(const QJsonObject& body, const ApiCaller& who)
    {
        // openSession closes timed-out sessions before it looks, so a heartbeat that comes too
        // late gets a 404 and does not revive the session; the client has to start a new one.
        auto session = openSession(body.value("sessionId").toString(), who);
        if (auto* refused = std::get_if<Reply>(&session))
            return std::move(*refused);
        const auto beat = m_db.run(
            QStringLiteral("update service.activity_sessions set last_activity = now() where id = ?::uuid"),
            {std::get<QString>(session)});
        if (!beat.ok)
            return serverError(beat);
        return jsonReply(200, QJsonObject{{"success", true}});
    }

    Reply endSession(const QJsonObject& body, const ApiCaller& who)
    {
        auto session = openSession(body.value("sessionId").toString(), who);
        if (auto* refused = std::get_if<Reply>(&session))
            return std::move(*refused);
        const QString id = std::get<QString>(session);
        const auto ended = m_db.transaction([&]() -> Database::Outcome {
            // Viewings still running end in the same transaction as their session. Those stopped
            // earlier keep their time, because stopped_at must be null to match.
            auto viewing = m_db.run(QStringLiteral("update service.viewing_activity set stopped_at = now() "
                                                   "where session_id = ?::uuid and stopped_at is null"),
                                    {id});
            if (!viewing.ok)
                return viewing;
            // end_reason tells apart the ways a session closes in this class: 'client' here,
            // 'replaced' by a new start, 'removed' from the device list and 'timeout' by the
            // sweep.
            return m_db.run(QStringLiteral("update service.activity_sessions set ended_at = now(), "
                                           "end_reason = 'client' where id = ?::uuid"),
                            {id});
        });
        if (!ended.ok)
            return serverError(ended);
        return jsonReply(200, QJsonObject{{"success", true}});
    }

    Reply startViewing(const QJsonObject& body, const ApiCaller& who)
    {
        auto session = openSession(body.value("sessionId").toString(), who);
        if (auto* refused = std::get_if<Reply>(&session))
            return std::move(*refused);
        const QString sessionId = std::get<QString>(session);
        // openSession hands back just the id, so the owner is read here. The comparison with the
        // body's userId covers guests too, for whom openSession checks no owner.
        const auto owner = m_db.run(
            QStringLiteral("select user_id from service.activity_sessions where id = ?::uuid"), {sessionId});
        if (!owner.ok)
            return serverError(owner);
        if (body.value("userId").toString() != owner.value().toString())
            return failure(403, QStringLiteral("userId does not match the session's user"));
        // The reply is built from the inserted row, since id and started_at are filled in by the
        // database and not by this statement's values.
        const auto created = m_db.run(
            QStringLiteral(
                "insert into service.viewing_activity (session_id, user_id, content_type, content_id, "
                "content_title, channel_name, category) values (?::uuid, ?, ?, ?, ?, ?, ?) "
                "returning json_build_object('id', id, 'session_id', session_id, 'content_type', "
                "content_type, 'content_id', content_id, 'content_title', content_title, "
                "'started_at', started_at)::text"),
            {sessionId, owner.value().toString(), Database::text(textOrNull(body, "contentType")),
             Database::text(textOrNull(body, "contentId")), Database::text(textOrNull(body, "contentTitle")),
             Database::text(textOrNull(body, "channelName")), Database::text(textOrNull(body, "category"))});
        if (!created.ok)
            return serverError(created);
        const QJsonObject activity = QJsonDocument::fromJson(created.value().toString().toUtf8()).object();
        return jsonReply(200, QJsonObject{{"success", true}, {"activity", activity}});
    }

    Reply stopViewing(const QJsonObject& body, const ApiCaller& who)
    {
        const QString activityId = body.value("activityId").toString();
        if (!isUuid(activityId))
            return failure(404, QStringLiteral("Viewing record not found"));
        // The owner is found through the viewing's session, open or not. This does not go through
        // openSession, so a viewing can still be stopped after its session has closed.
        const auto found =
            m_db.run(QStringLiteral("select s.user_id, s.is_guest from service.viewing_activity v "
                                    "join service.activity_sessions s on s.id = v.session_id "
                                    "where v.id = ?::uuid"),
                     {activityId});
        if (!found.ok)
            return serverError(found);
        if (found.rows.isEmpty())
            return failure(404, QStringLiteral("Viewing record not found"));
        if (auto refused = refuseOtherOwner(who, found.value(0, 0).toString(), found.value(0, 1).toBool()))
            return std::move(*refused);
        // coalesce keeps the first stop time, so a repeated stop succeeds and changes nothing.
        const auto stopped = m_db.run(QStringLiteral("update service.viewing_activity set stopped_at = "
                                                     "coalesce(stopped_at, now()) where id = ?::uuid"),
                                      {activityId});
        if (!stopped.ok)
            return serverError(stopped);
        return jsonReply(200, QJsonObject{{"success", true}});
    }

    // ---- devices ------------------------------------------------------------------------

    Reply listDevices(const QJsonObject& body, const ApiCaller& who)
    {
        if (auto refused = refuseForeign(who, body.value("userId")))
            return std::move(*refused);
        // Swept before the query so that a device silent for longer than the time-out is no longer
        // listed as open.
        if (const auto swept = expireSessions(); !swept.ok)
            return serverError(swept);
        // json_agg over no rows is NULL; coalesce turns that into '[]', so a user without devices
        // gets an empty array. The device name and type have fallback texts, while the other
        // details may be null.
        const auto devices = m_db.run(
            QStringLiteral(
                "select coalesce(json_agg(json_build_object('id', id, "
                "'device_name', coalesce(device_info->>'device_name', 'Unknown Device'), "
                "'device_type', coalesce(device_info->>'device_type', 'Unknown'), "
                "'os', device_info->>'os', 'manufacturer', device_info->>'manufacturer', "
                "'model', device_info->>'model', 'ip_address', ip_address, "
                "'last_activity', last_activity, 'started_at', started_at) order by last_activity desc), "
                "'[]'::json)::text from service.activity_sessions "
                "where user_id = ? and not is_guest and ended_at is null"),
            {who.userId});
        if (!devices.ok)
            return serverError(devices);
        return jsonReply(
            200,
            QJsonObject{{"success", true},
                        {"devices", QJsonDocument::fromJson(devices.value().toString().toUtf8()).array()}});
    }

    Reply removeDevice(const QJsonObject& body, const ApiCaller& who)
    {
        if (auto refused = refuseForeign(who, body.value("userId")))
            return std::move(*refused);
        const QString sessionId = body.value("sessionId").toString();
        if (!isUuid(sessionId))
            return failure(404, QStringLiteral("Device not found"));
        // Needed because the transaction is ok in two cases, nothing to remove and removed, and
        // the delete at its end returns no rows that could tell them apart.
        bool found = false;
        // The device is signed out with it: its sign-in goes, so its next refresh is refused.
        const auto removed = m_db.transaction([&]() -> Database::Outcome {
            // Ownership is part of the condition, so another user's session id is answered like an
            // unknown one, with 404. The sign-in id is returned for the delete that follows.
            auto ended =
                m_db.run(QStringLiteral(
                             "update service.activity_sessions set ended_at = now(), end_reason = 'removed' "
                             "where id = ?::uuid and user_id = ? and ended_at is null "
                             "returning login_session_id::text"),
                         {sessionId, who.userId});
            if (!ended.ok || ended.rows.isEmpty())
                return ended;
            found = true;
            // Once the sign-in row is gone, checkAccessToken also refuses access tokens that carry
            // its id, ahead of their expiry. A session stored without a sign-in matches nothing
            // here and still counts as removed.
            return m_db.run(QStringLiteral("delete from auth.sessions where id::text = ?"),
                            {Database::text(ended.value().toString())});
        });
        if (!removed.ok)
            return serverError(removed);
        if (!found)
            return failure(404, QStringLiteral("Device not found"));
        return jsonReply(200, QJsonObject{{"success", true}, {"message", "Device removed"}});
    }

    // ---- catalogue ----------------------------------------------------------------------

    Reply checkContent(const QHttpServerRequest& request, const ApiCaller& who)
    {
        const QUrlQuery query = formQuery(request);
        if (auto refused = refuseForeign(who, query.queryItemValue("user_id", QUrl::FullyDecoded)))
            return std::move(*refused);
        // Four scalar sub-selects make one row whatever the user owns: a new account gets three
        // zeros and a NULL status, reported as "none". That is why no test for an empty result
        // follows.
        const auto counts = m_db.run(
            QStringLiteral(
                "select (select count(*) from public.user_playlists where user_id = ?::uuid and is_active "
                "and content_type = 'live'), "
                "(select count(*) from public.user_playlists where user_id = ?::uuid and is_active "
                "and content_type = 'vod'), "
                "(select count(*) from public.series_metadata where user_id = ?::uuid and is_active), "
                "(select last_sync_status from public.playlist_sync_status where user_id = ?::uuid)"),
            {who.userId, who.userId, who.userId, who.userId});
        if (!counts.ok)
            return serverError(counts);
        const qint64 live = counts.value(0, 0).toLongLong();
        const qint64 vod = counts.value(0, 1).toLongLong();
        const QVariant syncStatus = counts.value(0, 3);
        // has_content depends on the live and vod counts; series_count is reported beside it and
        // does not enter into it.
        return jsonReply(200,
                         QJsonObject{{"success", true},
                                     {"has_content", live + vod > 0},
                                     {"live_channels", live},
                                     {"vod_content", vod},
                                     {"series_count", counts.value(0, 2).toLongLong()},
                                     {"sync_status", syncStatus.isNull() ? QJsonValue(QStringLiteral("none"))
                                                                         : QJsonValue(syncStatus.toString())},
                                     {"error_message", QJsonValue::Null}});
    }

    Reply channels(const QHttpServerRequest& request, const ApiCaller& who)
    {
        const QUrlQuery query = formQuery(request);
        if (auto refused = refuseForeign(who, query.queryItemValue("user_id", QUrl::FullyDecoded)))
            return std::move(*refused);
        // A missing number and a malformed one are treated alike: limit=abc falls back to 2000
        // just as no limit does, and the offset to 0. Numbers that parse but are out of range,
        // such as limit=0 or offset=-1, get a 400.
        bool limitOk = false;
        bool offsetOk = false;
        int limit = query.queryItemValue("limit").toInt(&limitOk);
        int offset = query.queryItemValue("offset").toInt(&offsetOk);
        if (!limitOk)
            limit = 2000;
        if (!offsetOk)
            offset = 0;
        if (limit < 1 || offset < 0)
            return failure(400, QStringLiteral("limit and offset must be positive"));
        // A large limit is cut, not refused: 9000 becomes 5000. The reply's "limit" is the value
        // after this cut, so a client paging by offset should advance by that one and not by what
        // it asked for.
        limit = std::min(limit, kMaxChannelsPerPage);
        // The inner select sorts, numbers and cuts the page; json_agg then orders by that number,
        // because an aggregate promises no order by itself. id ends the sort key so that rows
        // alike in type, category and title keep a fixed order from page to page. The second
        // column counts the user's active rows in full, not just this page.
        const auto page = m_db.run(
            QStringLiteral(
                "select coalesce(json_agg(json_build_object('channel_id', channel_id, 'title', title, "
                "'stream_url', stream_url, 'logo_url', logo_url, 'category', category, 'tvg_id', tvg_id, "
                "'content_type', content_type, 'description', description, 'release_year', release_year, "
                "'rating', rating, 'duration', duration, 'cast', \"cast\", 'director', director, "
                "'tmdb_id', tmdb_id, 'tmdb_poster_path', tmdb_poster_path, 'tmdb_backdrop_path', "
                "tmdb_backdrop_path, 'tmdb_rating', tmdb_rating, 'tmdb_vote_count', tmdb_vote_count, "
                "'tmdb_overview', tmdb_overview, 'cast_json', cast_json, 'genres_json', genres_json) "
                "order by ord), '[]'::json)::text, (select count(*) from public.user_playlists "
                "where user_id = ?::uuid and is_active) "
                "from (select *, row_number() over (order by content_type, category, title, id) as ord "
                "from public.user_playlists where user_id = ?::uuid and is_active "
                "order by content_type, category, title, id limit ? offset ?) as p"),
            {who.userId, who.userId, limit, offset});
        if (!page.ok)
            return serverError(page);
        return jsonReply(
            200, QJsonObject{{"success", true},
                             {"channels", QJsonDocument::fromJson(page.value().toString().toUtf8()).array()},
                             {"total", page.value(0, 1).toLongLong()},
                             {"limit", limit},
                             {"offset", offset}});
    }

    Reply syncContent(const QJsonObject& body, const ApiCaller& who)
    {
        // The body names no user, so there is nothing for refuseForeign to compare; the row is
        // stored under the caller's own id.
        if (!who.signedIn())
            return failure(401, QStringLiteral("Authentication required"));
        // A missing member fails this test too, so a client with no series still has to send an
        // empty array.
        if (!body.value("movies").isArray() || !body.value("series").isArray())
            return failure(400, QStringLiteral("movies and series must be arrays"));
        const QJsonArray movies = body.value("movies").toArray();
        const QJsonArray series = body.value("series").toArray();
        // There is one row per user: a second sync replaces both arrays whole, without merging,
        // and moves cached_until to 24 hours from now. The #>>'{}' takes the timestamp out of its
        // JSON form as plain text without quotes.
        const auto stored = m_db.run(
            QStringLiteral(
                "insert into service.content_sync (user_id, m3u_url, provider, movies, series, synced_at, "
                "cached_until) values (?::uuid, ?, ?, ?::jsonb, ?::jsonb, now(), now() + interval '24 "
                "hours') "
                "on conflict (user_id) do update set m3u_url = excluded.m3u_url, provider = "
                "excluded.provider, "
                "movies = excluded.movies, series = excluded.series, synced_at = excluded.synced_at, "
                "cached_until = excluded.cached_until "
                "returning to_json(cached_until)#>>'{}'"),
            {who.userId, Database::text(textOrNull(body, "m3u_url")),
             Database::text(textOrNull(body, "provider")),
             QString::fromUtf8(QJsonDocument(movies).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(series).toJson(QJsonDocument::Compact))});
        if (!stored.ok)
            return serverError(stored);
        return jsonReply(200, QJsonObject{{"success", true},
                                          {"cached_until", stored.value().toString()},
                                          {"movies", movies.size()},
                                          {"series", series.size()}});
    }

    Reply backgroundSync(const QString& accountId, const ApiCaller& who)
    {
        // The account comes from the path here, and it too must be the caller's own id.
        if (auto refused = refuseForeign(who, accountId))
            return std::move(*refused);
        const auto queued = m_db.run(
            QStringLiteral(
                "insert into service.background_sync_requests (user_id) values (?::uuid) returning id"),
            {who.userId});
        if (!queued.ok)
            return serverError(queued);
        // 202 because the request is just recorded at this point; the handler neither runs the
        // sync nor waits for it.
        return jsonReply(202, QJsonObject{{"success", true},
                                          {"message", "Background sync queued"},
                                          {"requestId", queued.value().toLongLong()}});
    }

    // ---- test faults --------------------------------------------------------------------

    Reply setFault(const QHttpServerRequest& request)
    {
        // A body that is not a JSON object arrives as an empty object, so it is the fault book
        // that decides whether to refuse it. set returns a problem text, or nothing when the fault
        // was accepted.
        if (const auto problem = m_faults.set(QJsonDocument::fromJson(request.body()).object()))
            return failure(400, *problem);
        return jsonReply(200, QJsonObject{{"success", true}});
    }

private:
    std::optional<Reply> takeFault(const QString& path, const QString& method, const QString& userId)
    {
        // take wants the user before the method, the other way round from this function's own
        // parameters. Both are QStrings, so a swap would compile without a word.
        const auto fault = m_faults.take(path, userId, method);
        if (!fault)
            return std::nullopt;
        return failure(fault->status, QStringLiteral("Injected failure"));
    }

    // No token and the anonymous key both give an ApiCaller with an empty userId, and each
    // endpoint decides whether that is enough. A bad or expired token is a refusal and not an
    // anonymous call, so even registration answers 401 when one is sent along.
    std::variant<ApiCaller, Reply> caller(const QHttpServerRequest& request)
    {
        const QByteArray token = bearerToken(request);
        if (token.isEmpty())
            return ApiCaller{};
        // The anonymous key stands for nobody.
        const auto key = m_jwt.verify(token, QDateTime::currentSecsSinceEpoch());
        // This has to come before checkAccessToken, which would report the role "anon" as invalid.
        // A user's token is verified twice as a result, once here and once there.
        if (key.problem == Jwt::Problem::None && key.claims.value("role").toString() == QLatin1String("anon"))
            return ApiCaller{};
        const AccessCheck check = checkAccessToken(m_db, m_jwt, token);
        // Kept apart from the 401 so that an outage of the database does not tell a client that
        // its token is bad.
        if (check.problem == AccessCheck::Problem::DatabaseError)
            return unavailable();
        if (check.problem != AccessCheck::Problem::None)
            return failure(401, QStringLiteral("Invalid or expired token"));
        return ApiCaller{check.claims.value("sub").toString(), check.claims.value("session_id").toString()};
    }

    // Refuses a request naming a user other than the caller (or any user without a caller).
    std::optional<Reply> refuseForeign(const ApiCaller& who, const QJsonValue& named)
    {
        if (!who.signedIn())
            return failure(401, QStringLiteral("Authentication required"));
        // A missing user id, or one that is not text, reads as an empty string and cannot equal a
        // signed-in caller's id, so it ends in the 403 as well.
        if (named.toString() != who.userId) {
            qCInfo(lcGatewayApi) << "⛔ refused a request for another user";
            return failure(403, QStringLiteral("User id does not match the signed-in user"));
        }
        return std::nullopt;
    }

    // A guest's rows are reached by their unguessable ids; an account's only by its user.
    std::optional<Reply> refuseOtherOwner(const ApiCaller& who, const QString& owner, bool guest)
    {
        // The owner is not compared for guests: whoever holds the id of a guest's session or
        // viewing may use it, signed in or not.
        if (guest)
            return std::nullopt;
        if (!who.signedIn())
            return failure(401, QStringLiteral("Authentication required"));
        if (owner != who.userId)
            return failure(403, QStringLiteral("Session belongs to another user"));
        return std::nullopt;
    }

    // The id of an open session the caller may use, or the refusal.
    std::variant<QString, Reply> openSession(const QString& sessionId, const ApiCaller& who)
    {
        if (!isUuid(sessionId))
            return failure(404, QStringLiteral("Session not found"));
        // The sweep must precede the look-up, so that "ended_at is null" below also means heard
        // from within the time-out. It covers the sessions of all users, not just the one asked
        // for.
        if (const auto swept = expireSessions(); !swept.ok)
            return serverError(swept);
        const auto found = m_db.run(QStringLiteral("select user_id, is_guest from service.activity_sessions "
                                                   "where id = ?::uuid and ended_at is null"),
                                    {sessionId});
        if (!found.ok)
            return serverError(found);
        if (found.rows.isEmpty())
            return failure(404, QStringLiteral("Session not found"));
        if (auto refused = refuseOtherOwner(who, found.value(0, 0).toString(), found.value(0, 1).toBool()))
            return std::move(*refused);
        return sessionId;
    }

    // Sessions that have not been heard from within the time-out are closed by the service.
    Database::Outcome expireSessions()
    {
        // Runs when listDevices or openSession calls it and not on a timer, so ended_at records
        // when the sweep noticed the silence, which may be long after the time-out passed.
        return m_db.run(QStringLiteral("update service.activity_sessions set ended_at = now(), end_reason = "
                                       "'timeout' where ended_at is null and last_activity < now() - "
                                       "make_interval(secs => ?::int)"),
                        {m_sessionTimeoutSeconds});
    }

    // Callers test an id before it reaches a ::uuid cast: PostgreSQL raises an error for any
    // malformed text, which would be answered as a 500 where a 404 is meant.
    static bool isUuid(const QString& text)
    {
        static const QRegularExpression pattern(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
        return pattern.match(text).hasMatch();
    }

    // The SQL state and message go to the log, while the client gets a fixed text. An unreachable
    // database is answered with 503, other failures with 500.
    Reply serverError(const Database::Outcome& outcome) const
    {
        qCWarning(lcGatewayApi) << "❌ database:" << outcome.sqlState << outcome.message;
        if (Database::unavailable(outcome))
            return unavailable();
        return failure(500, QStringLiteral("Database error"));
    }

    static Reply unavailable() { return failure(503, QStringLiteral("Service temporarily unavailable")); }

    Database& m_db;
    const Jwt& m_jwt;
    FaultBook& m_faults;
    // Start of the links handed to clients, without a closing slash, so a path added to it has to
    // begin with one.
    QString m_publicBase;
    qint64 m_resetIntervalSeconds;
    int m_sessionTimeoutSeconds = kDefaultSessionTimeoutSeconds;
};

}  // namespace

void registerApiRoutes(QHttpServer& server, Database& db, const Jwt& jwt, const GatewayConfig& config,
                       FaultBook& faults)
{
    // The route lambdas hold copies of this pointer, which keeps the handler alive after this
    // function returns. config is read just during construction, but db, jwt and faults are kept
    // by reference.
    auto handler = std::make_shared<ApiHandler>(db, jwt, config, faults);
    using Method = QHttpServerRequest::Method;
    // A JSON-body endpoint: the member gets the body and the caller.
    const auto withBody = [handler](auto member) {
        // member is a pointer to an ApiHandler function taking the body and the caller, so a new
        // endpoint with that signature needs no more than a route line.
        return [handler, member](const QHttpServerRequest& request) {
            return handler->dispatch(request, true, [&](const QJsonObject& body, const ApiCaller& who) {
                return ((*handler).*member)(body, who);
            });
        };
    };
    // A query endpoint: the member reads the request itself.
    const auto withQuery = [handler](auto member) {
        // The inner lambda refers to the request by reference, which holds because dispatch runs
        // it before returning. The empty body object dispatch passes along is ignored.
        return [handler, member](const QHttpServerRequest& request) {
            return handler->dispatch(request, false, [&](const QJsonObject&, const ApiCaller& who) {
                return ((*handler).*member)(request, who);
            });
        };
    };
    server.route("/api/auth/register", Method::Post, withBody(&ApiHandler::registerAccount));
    server.route("/api/auth/reset-password", Method::Post, withBody(&ApiHandler::resetPassword));
    // Skips dispatch, so neither a token nor an injected fault plays a part. It is a GET that
    // changes data, and the single-use claim in confirmPasswordReset keeps a reloaded link from
    // setting a second password.
    server.route("/api/auth/reset-password/<arg>", Method::Get,
                 [handler](const QString& key, const QHttpServerRequest&) {
                     return handler->confirmPasswordReset(key);
                 });
    server.route("/api/users/create", Method::Post, withBody(&ApiHandler::createUser));
    server.route(
        "/api/telegram/link/<arg>", Method::Get,
        [handler](const QString& token, const QHttpServerRequest&) { return handler->linkTelegram(token); });
    server.route("/api/activity/session/start", Method::Post, withBody(&ApiHandler::startSession));
    server.route("/api/activity/session/heartbeat", Method::Patch, withBody(&ApiHandler::heartbeat));
    server.route("/api/activity/session/end", Method::Post, withBody(&ApiHandler::endSession));
    server.route("/api/activity/viewing", Method::Post, withBody(&ApiHandler::startViewing));
    server.route("/api/activity/viewing/stop", Method::Post, withBody(&ApiHandler::stopViewing));
    server.route("/api/devices/list", Method::Post, withBody(&ApiHandler::listDevices));
    server.route("/api/devices/remove", Method::Post, withBody(&ApiHandler::removeDevice));
    server.route("/api/premium/check-content", Method::Get, withQuery(&ApiHandler::checkContent));
    server.route("/api/premium/channels", Method::Get, withQuery(&ApiHandler::channels));
    server.route("/api/content/sync", Method::Post, withBody(&ApiHandler::syncContent));
    // Written out by hand because the path argument comes before the request, which withQuery's
    // lambda has no place for. No body is asked for, and one that is sent goes unread.
    server.route("/api/api/playlists/background-sync/<arg>", Method::Post,
                 [handler](const QString& accountId, const QHttpServerRequest& request) {
                     return handler->dispatch(request, false, [&](const QJsonObject&, const ApiCaller& who) {
                         return handler->backgroundSync(accountId, who);
                     });
                 });
    // Goes past dispatch, so an injected fault cannot block the route that sets faults. jwt is
    // captured by reference here as well and must outlive the server's routes.
    server.route("/devstack/v1/faults", Method::Post, [handler, &jwt](const QHttpServerRequest& request) {
        if (auto refused = refuseWithoutServiceRole(request, jwt))
            return std::move(*refused);
        return handler->setFault(request);
    });
}

}  // namespace zuvelo::devstack
