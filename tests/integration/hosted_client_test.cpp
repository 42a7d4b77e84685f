// The hosted backend client on its own: how calls are written on the wire, how sessions are
// read, and the time-out every call has.
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_error.h"
#include "platform/storage/secret_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// One table read and one sign-in run in turn against the same mute server, so the time-out is
// checked for both kinds of call and not just for table queries.
TEST(HostedClientTimeout, ASilentServerEndsTheCallWithATimeoutError)
{
    QTcpServer silent;  // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Accepted sockets stay open because nobody closes them, which leaves the client waiting for a
    // reply. They are children of the server and are deleted with it; the list holds plain
    // pointers and frees nothing.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });

    MemorySecretStore store;
    HostedClientOptions options;
    // The port can be read only after listen has succeeded: no port was passed, so the system
    // picks a free one.
    options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    options.anonKey = QStringLiteral("key");
    options.timeout = std::chrono::milliseconds(300);
    HostedBackendClient client(options, store);

    QEventLoop loop;
    std::optional<HostedError> caught;
    // The captures live in the closure object and not in the coroutine frame, so run must stay in
    // scope until the coroutine has finished.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await client.from(QStringLiteral("users")).select().execute();
        } catch (const HostedError& error) {
            caught = error;
        }
        try {
            co_await client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        } catch (const HostedError& error) {
            // A later error replaces the first one only when it is not a time-out. If the read
            // times out but the sign-in fails with Kind::Auth, caught becomes the Auth error and
            // the kind check below fails, so one variable covers both calls.
            if (caught && error.kind() != HostedError::Kind::Timeout)
                caught = error;
        }
        loop.quit();
    };
    auto task = run();
    // A guard far above the 300 ms limit: if the first call never ends, the loop still stops,
    // caught is empty and the ASSERT fails instead of the run hanging.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_TRUE(caught);
    EXPECT_EQ(caught->kind(), HostedError::Kind::Timeout);
    EXPECT_TRUE(caught->toString().contains(QStringLiteral("timeout")));
    EXPECT_EQ(caught->toFailure().kind(), Failure::Kind::Network);
}

// Joins the items unencoded and in the order the query gives them, so the expected texts below pin
// order as well as content. Percent-encoding is checked separately through encodeQuery.
QString queryText(const HostedQuery& query)
{
    QStringList parts;
    for (const auto& [name, value] : query.queryItems())
        parts << name + u'=' + value;
    return parts.join(u'&');
}

TEST(HostedQueryBuilding, CallsAreWrittenInTheFilterSyntax)
{
    // The null first argument is enough because these queries are only read, not executed. Each
    // case starts from a copy of base, so the filters of one case do not pile up in the next.
    HostedQuery base(nullptr, QStringLiteral("user_playlists"));
    struct Case {
        const char* name;
        HostedQuery query;
        QString expected;
    };
    // Both ends of a range count, so range(0, 99999) becomes limit 99999 - 0 + 1 = 100000.
    // Repeated order calls share one comma-joined item, while filters stay separate items in call
    // order. The two writes carry no select item, because select was not called on them.
    const QList<Case> cases = {
        {"orderings are descending with nulls last unless told",
         HostedQuery(base).select("category").order("category").order("title", true),
         "select=category&order=category.desc.nullslast,title.asc.nullslast"},
        {"a range is an offset and a limit", HostedQuery(base).select("title").range(0, 99999),
         "select=title&limit=100000&offset=0"},
        {"white space outside quotes leaves the column list",
         HostedQuery(base).select("id, title,\n stream_url"), "select=id,title,stream_url"},
        {"values are written as filter text",
         HostedQuery(base)
             .select()
             .eq("is_active", true)
             .is("tvg_id", QVariant())
             .neq("content_type", "series"),
         "select=*&is_active=eq.true&tvg_id=is.null&content_type=neq.series"},
        {"list values with syntax characters are quoted",
         HostedQuery(base).select().in("title", {"a,b", "say \"hi\"", "plain"}),
         R"(select=*&title=in.("a,b","say \"hi\"",plain))"},
        {"a negation and a disjunction",
         HostedQuery(base)
             .select()
             .notFilter("content_type", "eq", "series")
             .orFilter("title.ilike.%x%,cast.ilike.%x%"),
         "select=*&content_type=not.eq.series&or=(title.ilike.%x%,cast.ilike.%x%)"},
        {"an upsert names its conflict target and the union of the rows' columns",
         HostedQuery(base).upsert(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}, {"a", 3}}}, "a"),
         R"(columns="a","b"&on_conflict=a)"},
        {"a write asks for rows back only when told",
         HostedQuery(base).update(QJsonObject{{"a", 1}}).eq("id", 7), "id=eq.7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryText(c.query), c.expected) << c.name;
}

TEST(HostedQueryBuilding, EncodingKeepsValuesWhole)
{
    // & = + # % and spaces inside a value must not split or change it.
    const QString query =
        HostedHttp::encodeQuery({{"title", "eq.a&b=c+d #1 100%"}, {"or", "(a.eq.1,b.eq.2)"}});
    // Inside the value = turns into %3D and + into %2B, since a bare + may be decoded as a space.
    // The = and & that join the items stay bare, as do the parentheses, commas and dots of the or
    // group.
    EXPECT_EQ(query, "title=eq.a%26b%3Dc%2Bd%20%231%20100%25&or=(a.eq.1,b.eq.2)");
}

// Builds the three dot-separated parts of a JWT in unpadded base64url. The last part is the
// literal text sig, so the result suits code that reads the claims, not code that checks a
// signature.
QString tokenWithExpiry(qint64 exp)
{
    const auto part = [](const QJsonObject& object) {
        return QJsonDocument(object)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(part({{"alg", "HS256"}}) + '.' + part({{"exp", exp}, {"sub", "u"}}) + ".sig");
}

TEST(HostedSessionReading, ExpiryComesFromTheTokenAndASessionNeedsAUser)
{
    const ManualClock clock;
    const QJsonObject user{
        {"id", "u1"}, {"email", "a@b.c"}, {"user_metadata", QJsonObject{{"full_name", "A"}}}};
    // The expires_at of 5 contradicts the token on purpose: the session must take its expiry from
    // the exp claim.
    const auto session = HostedSession::fromJson({{"access_token", tokenWithExpiry(1'700'003'600)},
                                                  {"expires_at", 5},
                                                  {"refresh_token", "r"},
                                                  {"user", user}},
                                                 clock);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->expiresAt, 1'700'003'600);
    EXPECT_EQ(session->user.userMetadata.value("full_name").toString(), "A");
    // The clock stands at 1'700'000'000, so 3600 seconds remain. That is not within 30 seconds but
    // is within 3600: the boundary itself counts as expiring.
    EXPECT_FALSE(session->expiresWithin(std::chrono::seconds(30), clock));
    EXPECT_TRUE(session->expiresWithin(std::chrono::seconds(3600), clock));
    // Round trip through the stored form.
    EXPECT_EQ(HostedSession::fromJson(session->toJson(), clock)->refreshToken, "r");

    // A token that cannot be read falls back to expires_at, then expires_in.
    EXPECT_EQ(HostedSession::fromJson({{"access_token", "opaque"}, {"expires_at", 42}, {"user", user}}, clock)
                  ->expiresAt,
              42);
    // With no readable claim and no expires_at, the expiry is the clock's time plus expires_in:
    // 1'700'000'000 + 60.
    EXPECT_EQ(HostedSession::fromJson({{"access_token", "opaque"}, {"expires_in", 60}, {"user", user}}, clock)
                  ->expiresAt,
              1'700'000'060);
    EXPECT_FALSE(HostedSession::fromJson({{"user", user}}, clock));
    EXPECT_FALSE(HostedSession::fromJson({{"access_token", "t"}}, clock));
}

TEST(HostedErrorText, CarriesMessageStatusAndCode)
{
    const HostedError error(HostedError::Kind::Auth,
                            "New password should be different from the old password.", 422, "same_password");
    EXPECT_EQ(error.toString(),
              "AuthError: New password should be different from the old password. (status: 422, "
              "code: same_password)");
    // The kind of failure differs from the kind of error: this Auth error with status 422 becomes
    // a Server failure, while the time-out above became a Network one.
    EXPECT_EQ(error.toFailure().kind(), Failure::Kind::Server);
    EXPECT_STREQ(error.what(), error.toString().toUtf8().constData());
}

}  // namespace
