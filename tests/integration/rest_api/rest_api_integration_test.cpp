// The service REST API stand-in, called through the app's REST client with a signed-in user's
// token: every path, its replies, and the refusal of requests that name another user.
#include "api_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;
using namespace std::chrono_literals;

namespace {

// Sends real requests to the stack's REST API and compares the status and JSON of the replies. The
// fixture signs a new user in and offers helpers that wait for a reply and throw when none
// arrives; tests of callers without a token build their own client and check the result
// themselves. Many tests also look at the same state from a second side, through the hosted table
// layer, the authentication paths or the mailbox, to see what a reply alone does not show. State
// such as sessions and account rows lives in the stack, so the order of calls within a test
// matters.
constexpr auto kTimeout = 10s;

class RestApiTest : public ::testing::Test {
protected:
    // Works although the API client already exists by now: that client asks the hosted client for
    // its token through a callback, so it follows whichever account is signed in.
    void SetUp() override { user = createUser(*hosted, QStringLiteral("rest")).user; }

    // The reply of a call that must reach the stand-in.
    static RestReply answered(Result<RestReply> reply)
    {
        // Only a call without a reply counts as a failure here. A refusal such as 403 is a reply
        // like any other and is returned, which lets the tests compare its status.
        if (!reply)
            throw std::runtime_error(reply.error().message().toStdString());
        return *reply;
    }
    RestReply post(const QString& path, const QJsonObject& body)
    {
        return answered(await(api->post(path, body, kTimeout)));
    }
    RestReply get(const QString& path) { return answered(await(api->get(path, kTimeout))); }
    RestReply patch(const QString& path, const QJsonObject& body)
    {
        return answered(await(api->patch(path, body, kTimeout)));
    }

    // Opens a session and returns its id. Calls that leave the fingerprint at its default count as
    // the same device, so a second one replaces the session of the first; a test that wants two
    // devices has to pass different fingerprints.
    QString startSession(const QString& userId, const QString& fingerprint = QStringLiteral("device_1_test"))
    {
        const RestReply started =
            post("/activity/session/start", QJsonObject{{"userId", userId},
                                                        {"deviceInfo", QJsonObject{{"device_type", "tv"},
                                                                                   {"device_name", "linux"},
                                                                                   {"manufacturer", "linux"},
                                                                                   {"model", "linux"}}},
                                                        {"ipAddress", "203.0.113.7"},
                                                        {"deviceFingerprint", fingerprint},
                                                        {"firstInstallDate", "2026-01-01T00:00:00Z"}});
        // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_EQ(started.status, 200) << started.body.toStdString();
        EXPECT_TRUE(started.success());
        return started.json->value("sessionId").toString();
    }

    // Lists the open sessions of the fixture's user, one entry for each device. Tests use its size
    // to see whether a session was opened, replaced, removed or left alone.
    QJsonArray devices()
    {
        const RestReply listed = post("/devices/list", QJsonObject{{"userId", user.id}});
        EXPECT_EQ(listed.status, 200);
        EXPECT_TRUE(listed.success());
        return listed.json->value("devices").toArray();
    }

    // Members are initialised in the order of their declaration and destroyed in reverse. The
    // hosted client needs the store, and the API client needs both the network manager and the
    // hosted client, so moving one of these lines up or down can break construction.
    MemorySecretStore store;
    std::unique_ptr<HostedBackendClient> hosted = makeClient(store);
    QNetworkAccessManager network;
    std::unique_ptr<RestApiClient> api = makeApiClient(network, *hosted);
    HostedUser user;
};

constexpr auto kForeignId = "6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01";  // the demo account

TEST_F(RestApiTest, RequestsNamingAnotherUserAreRefused)
{
    // A real session of the signed-in user, so that in the viewing and removal cases only the user
    // id is foreign. It also gives the check after the loop something that a wrongly accepted
    // removal would have deleted.
    const QString session = startSession(user.id);
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QJsonObject body;
    };
    // The foreign id is placed where each path reads it: in the body, in the query string or at
    // the end of the path. The token sent along is the fixture user's own in each case.
    const QList<Case> cases{
        {"session start", "POST", "/activity/session/start",
         QJsonObject{{"userId", kForeignId}, {"deviceInfo", QJsonObject()}}},
        {"viewing", "POST", "/activity/viewing",
         QJsonObject{{"userId", kForeignId}, {"sessionId", session}, {"contentType", "live"}}},
        {"device list", "POST", "/devices/list", QJsonObject{{"userId", kForeignId}}},
        {"device removal", "POST", "/devices/remove",
         QJsonObject{{"userId", kForeignId}, {"sessionId", session}}},
        {"account creation", "POST", "/users/create", QJsonObject{{"id", kForeignId}, {"email", "x@y.z"}}},
        {"content check", "GET", QStringLiteral("/premium/check-content?user_id=") + kForeignId, {}},
        {"catalogue",
         "GET",
         QStringLiteral("/premium/channels?user_id=%1&limit=10&offset=0").arg(kForeignId),
         {}},
        {"background sync", "POST", QStringLiteral("/api/playlists/background-sync/") + kForeignId, {}},
    };
    for (const Case& c : cases) {
        // Any method other than GET is sent as a POST. The background sync case has no body of its
        // own and so sends an empty object.
        const RestReply reply = c.method == "GET" ? get(c.path) : post(c.path, c.body);
        EXPECT_EQ(reply.status, 403) << c.name;
        EXPECT_FALSE(reply.success()) << c.name;
        EXPECT_FALSE(reply.error().isEmpty()) << c.name;
    }
    // The session survived the foreign removal.
    EXPECT_EQ(devices().size(), 1);

    // Without a token the account paths ask for one.
    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    // Calls the client directly, since the fixture's helpers would send the signed-in user's
    // token. The id named is the real user's, so 401 here means that no caller is known, while the
    // 403 above means a known caller who names someone else.
    const auto listed = await(anonymous.post("/devices/list", QJsonObject{{"userId", user.id}}, kTimeout));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 401);
    const auto started =
        await(anonymous.post("/activity/session/start",
                             QJsonObject{{"userId", user.id}, {"deviceInfo", QJsonObject()}}, kTimeout));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->status, 401);
}

TEST_F(RestApiTest, SessionBeatsRecordsViewingAndEnds)
{
    const QString session = startSession(user.id);
    EXPECT_EQ(patch("/activity/session/heartbeat", QJsonObject{{"sessionId", session}}).status, 200);

    // The reply carries the id of the new activity, which the stop call needs. A null channel name
    // is accepted, as an on-demand item has no channel.
    const RestReply viewing = post("/activity/viewing", QJsonObject{{"userId", user.id},
                                                                    {"sessionId", session},
                                                                    {"contentType", "vod"},
                                                                    {"contentId", "m-1"},
                                                                    {"contentTitle", "Big Test Pattern"},
                                                                    {"channelName", QJsonValue::Null},
                                                                    {"category", "Movies"}});
    EXPECT_EQ(viewing.status, 200);
    ASSERT_TRUE(viewing.success());
    const QString activity = viewing.json->value("activity").toObject().value("id").toString();
    EXPECT_FALSE(activity.isEmpty());
    EXPECT_EQ(post("/activity/viewing/stop", QJsonObject{{"activityId", activity}}).status, 200);

    // The open session is the user's one device, described as the app reported it.
    const QJsonArray listed = devices();
    ASSERT_EQ(listed.size(), 1);
    const QJsonObject device = listed.first().toObject();
    // A device entry has the id of its session, and that is the value the removal path expects as
    // "sessionId".
    EXPECT_EQ(device.value("id").toString(), session);
    EXPECT_EQ(device.value("device_type").toString(), "tv");
    EXPECT_EQ(device.value("model").toString(), "linux");
    EXPECT_TRUE(device.value("last_activity").isString());
    EXPECT_TRUE(device.value("started_at").isString());

    // A second start from the same device replaces the first session.
    const QString next = startSession(user.id);
    EXPECT_NE(next, session);
    ASSERT_EQ(devices().size(), 1);
    // The replaced session is gone and not just hidden from the list: its heartbeat finds nothing.
    EXPECT_EQ(patch("/activity/session/heartbeat", QJsonObject{{"sessionId", session}}).status, 404);

    // Ending works once for a session. A second end and an id that is not even well formed both
    // give 404, so a client sees the same answer for each session that does not exist.
    EXPECT_EQ(post("/activity/session/end", QJsonObject{{"sessionId", next}}).status, 200);
    EXPECT_TRUE(devices().isEmpty());
    EXPECT_EQ(post("/activity/session/end", QJsonObject{{"sessionId", next}}).status, 404);
    EXPECT_EQ(post("/activity/session/end", QJsonObject{{"sessionId", "not-a-session"}}).status, 404);
}

// Each device signs in on its own; removing one from another ends its sign-in with its entry,
// so the removed device's next refresh is refused while this one goes on.
TEST_F(RestApiTest, RemovingADeviceSignsItOut)
{
    startSession(user.id, "device_1_first");
    // A store of its own lets a second client be signed in to the same account at the same time,
    // as a second device would be. With a shared store the two sign-ins could overwrite each
    // other.
    MemorySecretStore otherStore;
    const std::unique_ptr<HostedBackendClient> other = makeClient(otherStore);
    await(other->auth().signInWithPassword(user.email, QStringLiteral("secret-pass-1")));
    const std::unique_ptr<RestApiClient> otherApi = makeApiClient(network, *other);
    // Started with the other client's token, which ties this session to that client's sign-in.
    // Started through the fixture's helper, it would belong to the remover's sign-in, and its
    // removal would not show what this test is about.
    const auto started =
        await(otherApi->post("/activity/session/start",
                             QJsonObject{{"userId", user.id},
                                         {"deviceInfo", QJsonObject{{"device_type", "phone"}}},
                                         {"deviceFingerprint", "device_2_second"}},
                             kTimeout));
    ASSERT_TRUE(started);
    ASSERT_EQ(started->status, 200);
    const QString second = started->json->value("sessionId").toString();
    ASSERT_EQ(devices().size(), 2);

    // Sent by the first device, naming the second one's session; both belong to the same user, so
    // the call is allowed. Repeating it below gives 404.
    const RestReply removed =
        post("/devices/remove", QJsonObject{{"userId", user.id}, {"sessionId", second}});
    EXPECT_EQ(removed.status, 200);
    EXPECT_TRUE(removed.success());
    EXPECT_EQ(devices().size(), 1);
    EXPECT_EQ(post("/devices/remove", QJsonObject{{"userId", user.id}, {"sessionId", second}}).status, 404);
    (void)errorOf(other->auth().refreshSession());  // refused: its sign-in is gone
    // The client gives up its sign-in once the refresh is refused, so the removed device ends up
    // signed out on its own side as well.
    EXPECT_FALSE(other->auth().isSignedIn());
    await(hosted->auth().refreshSession());  // the remover's own sign-in stays
    EXPECT_EQ(devices().size(), 1);
}

// Through the table layer a user changes only name, phone, country and updated_at of their row.
TEST_F(RestApiTest, TheClientWritesOnlyItsProfileColumns)
{
    // The service has to make the row first, or the update below would match nothing.
    post("/users/create", QJsonObject{{"id", user.id}, {"email", user.email}, {"name", "rest"}});
    // Taken before the update, so the guarded columns are compared with what the service wrote and
    // not with values assumed by the test.
    const QJsonObject before = await(hosted->from("users").select("*").eq("id", user.id).single());
    // Sends allowed and guarded columns in one request. The request is not refused as a whole: the
    // allowed columns change and the others keep their values, so a client gets no error that
    // would tell it a column was left out.
    await(hosted->from("users")
              .update(QJsonObject{{"name", "Renamed"},
                                  {"phone", "+44 20"},
                                  {"country", "GB"},
                                  {"updated_at", "2030-01-01T00:00:00Z"},
                                  {"credentials", QJsonObject{{"m3u_url", "http://evil.example/get.php"}}},
                                  {"telegram_chat_id", "1"},
                                  {"telegram_handle", "planted"},
                                  {"email", "other@example.com"},
                                  {"created_at", "2000-01-01T00:00:00Z"}})
              .eq("id", user.id)
              .execute());
    const QJsonObject after = await(hosted->from("users").select("*").eq("id", user.id).single());
    EXPECT_EQ(after.value("name").toString(), "Renamed");
    EXPECT_EQ(after.value("phone").toString(), "+44 20");
    EXPECT_EQ(after.value("country").toString(), "GB");
    // Compares the date alone, because the database may write the time and its offset in another
    // form than the one sent.
    EXPECT_TRUE(after.value("updated_at").toString().startsWith("2030-01-01"));
    // "status" is not part of the update above; it is in this list to show that the update does
    // not disturb it.
    for (const char* kept :
         {"credentials", "telegram_chat_id", "telegram_handle", "email", "created_at", "status"})
        EXPECT_EQ(after.value(kept), before.value(kept)) << kept;
}

// A guest is known by an id of its own form together with the isGuest flag, and needs no token for
// starting a session or for recording viewing in it. Null for the address and the install date is
// accepted.
TEST_F(RestApiTest, GuestSessionNeedsNoAccount)
{
    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    const QString guestId = QStringLiteral("guest_1700000000000_abcd1234");
    const auto started = await(anonymous.post("/activity/session/start",
                                              QJsonObject{{"userId", guestId},
                                                          {"isGuest", true},
                                                          {"deviceInfo", QJsonObject()},
                                                          {"ipAddress", QJsonValue::Null},
                                                          {"deviceFingerprint", "device_1_guest"},
                                                          {"firstInstallDate", QJsonValue::Null}},
                                              kTimeout));
    ASSERT_TRUE(started);
    ASSERT_EQ(started->status, 200);
    const QString session = started->json->value("sessionId").toString();
    const auto viewing = await(anonymous.post(
        "/activity/viewing",
        QJsonObject{{"userId", guestId}, {"sessionId", session}, {"contentType", "live"}, {"contentId", "1"}},
        kTimeout));
    ASSERT_TRUE(viewing);
    EXPECT_EQ(viewing->status, 200);
    EXPECT_TRUE(viewing->json->value("activity").toObject().value("id").isString());

    // A guest id is required for a guest session, and an account's session is not a guest's.
    const auto notGuest = await(anonymous.post(
        "/activity/session/start", QJsonObject{{"userId", user.id}, {"isGuest", true}}, kTimeout));
    ASSERT_TRUE(notGuest);
    // The flag alone does not make a guest: with an account's id the request is malformed, hence
    // 400 and not 401.
    EXPECT_EQ(notGuest->status, 400);
    const QString owned = startSession(user.id);
    // This session exists but belongs to an account, so a heartbeat without a token is answered
    // with 401. The id of a session that does not exist would get 404 when a signed-in user sends
    // it.
    const auto foreignBeat =
        await(anonymous.patch("/activity/session/heartbeat", QJsonObject{{"sessionId", owned}}, kTimeout));
    ASSERT_TRUE(foreignBeat);
    EXPECT_EQ(foreignBeat->status, 401);
}

TEST_F(RestApiTest, CatalogueCheckFetchSyncAndBackgroundSync)
{
    const RestReply empty = get("/premium/check-content?user_id=" + user.id);
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.success());
    // The fallbacks are chosen to fail: a missing "has_content" would read as true and a missing
    // "live_channels" as -1, so neither can pass for an empty catalogue.
    EXPECT_FALSE(empty.json->value("has_content").toBool(true));
    EXPECT_EQ(empty.json->value("live_channels").toInt(-1), 0);

    QJsonArray rows;
    // The rows for i = 0, 1 and 2 are live and those for 3 and 4 on demand, which gives the counts
    // of 3 and 2 expected below.
    for (int i = 0; i < 5; ++i)
        rows.append(QJsonObject{{"user_id", user.id},
                                {"channel_id", QString::number(100 + i)},
                                {"title", QStringLiteral("Channel %1").arg(i)},
                                {"stream_url", QStringLiteral("http://127.0.0.1/live/u/p/%1.ts").arg(i)},
                                {"category", "News"},
                                {"content_type", i < 3 ? "live" : "vod"}});
    await(hosted->from("user_playlists").insert(rows).execute());

    const RestReply counted = get("/premium/check-content?user_id=" + user.id);
    EXPECT_TRUE(counted.json->value("has_content").toBool());
    EXPECT_EQ(counted.json->value("live_channels").toInt(), 3);
    EXPECT_EQ(counted.json->value("vod_content").toInt(), 2);
    EXPECT_TRUE(counted.json->value("sync_status").isString());

    // With live items first the order is positions 0 to 2 live and 3 to 4 on demand, so an offset
    // of 3 with a limit of 2 returns exactly the two on-demand items. The total stays 5, as it
    // counts the catalogue and not the page.
    const RestReply page = get(QStringLiteral("/premium/channels?user_id=%1&limit=2&offset=3").arg(user.id));
    EXPECT_EQ(page.status, 200);
    ASSERT_TRUE(page.success());
    const QJsonArray channels = page.json->value("channels").toArray();
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(page.json->value("total").toInt(), 5);
    // Live first, then on-demand items, each with the keys the app maps.
    const QJsonObject first = channels.first().toObject();
    EXPECT_EQ(first.value("content_type").toString(), "vod");
    // The inserted rows give no logo, guide id or cast, yet their keys must be there. The check is
    // for presence, so a null value passes.
    for (const char* key :
         {"channel_id", "title", "stream_url", "logo_url", "category", "tvg_id", "cast_json"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;

    const RestReply synced =
        post("/content/sync", QJsonObject{{"movies", QJsonArray{QJsonObject{{"id", "1"}, {"name", "A"}}}},
                                          {"series", QJsonArray()},
                                          {"m3u_url", "http://127.0.0.1/get.php"},
                                          {"provider", "127.0.0.1"}});
    EXPECT_EQ(synced.status, 200);
    EXPECT_TRUE(synced.success());
    EXPECT_TRUE(synced.json->value("cached_until").toString().contains(u'T'));
    // A string where a list of movies belongs is refused and not taken as an empty list.
    EXPECT_EQ(post("/content/sync", QJsonObject{{"movies", "nope"}}).status, 400);

    // Posts without any body, which the fixture's helper cannot do as it takes an object. The 202
    // says that the sync was accepted, not that it has finished.
    const auto queued = await(api->post("/api/playlists/background-sync/" + user.id, std::nullopt, kTimeout));
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->status, 202);
}

TEST_F(RestApiTest, InjectedFaultAnswersOnceThenThePathWorksAgain)
{
    const QString session = startSession(user.id);
    // The fault is set by the path as the stack sees it, with "/api" in front, while the client's
    // own calls leave that prefix out. It is limited to one request of this user.
    injectFault("/api/activity/session/end", 500, 1, user.id);
    // The second call gives 200 and not 404, which shows that the faulted request left the session
    // open. A client may therefore try again after such an error.
    EXPECT_EQ(post("/activity/session/end", QJsonObject{{"sessionId", session}}).status, 500);
    EXPECT_EQ(post("/activity/session/end", QJsonObject{{"sessionId", session}}).status, 200);
}

// Accounts: registration, the Telegram link, password reset, account creation; the client
// cannot set its own status.
class RestAccountsTest : public RestApiTest {};

TEST_F(RestAccountsTest, RegistrationWithTelegramWaitsForTheLink)
{
    // Registration happens before there is an account to sign in to, so these calls go out without
    // a token.
    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    // A new address for each run, because an address that is already registered is answered with
    // 409.
    const QString email = uniqueEmail("register");
    const QJsonObject body{{"email", email},     {"password", "first-pass-1"}, {"telegramHandle", "@tester"},
                           {"name", "register"}, {"phone", QJsonValue::Null},  {"country", QJsonValue::Null}};
    const auto registered = await(anonymous.post("/auth/register", body, kTimeout));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 201);
    EXPECT_TRUE(registered->json->value("requiresTelegramLink").toBool());
    const QString link = registered->json->value("telegramLinkUrl").toString();
    ASSERT_TRUE(link.contains("/api/telegram/link/"));

    // Until the link is opened the account is pending, and a reset has nowhere to go.
    await(hosted->auth().signInWithPassword(email, "first-pass-1"));
    // From here the hosted client is signed in as the registered account and no longer as the
    // fixture's user, and the status queries below read that account's own row.
    const QString id = hosted->auth().currentUser()->id;
    EXPECT_EQ(await(hosted->from("users").select("status").eq("id", id).single()).value("status").toString(),
              "pending");
    const auto unlinked =
        await(anonymous.post("/auth/reset-password", QJsonObject{{"email", email}}, kTimeout));
    ASSERT_TRUE(unlinked);
    // The account exists but has no linked chat to send to, hence 400; an address without an
    // account gets 404.
    EXPECT_EQ(unlinked->status, 400);

    // Only the path of the link is used, since the raw request goes to the stack by itself.
    // Opening it is what turns the account from pending to active.
    EXPECT_EQ(rawRequest("GET", QUrl(link).path()).status, 200);
    EXPECT_EQ(rawRequest("GET", QUrl(link).path()).status, 404);  // a link works once
    EXPECT_EQ(await(hosted->from("users").select("status").eq("id", id).single()).value("status").toString(),
              "active");

    // The reset sends a one-time key over Telegram (the stack's mailbox) and changes nothing yet:
    // anyone may ask for a reset by address. Another request soon after is refused.
    const auto reset = await(anonymous.post("/auth/reset-password", QJsonObject{{"email", email}}, kTimeout));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->status, 200);
    const QString key = latestCode(email);
    ASSERT_FALSE(key.isEmpty());
    const auto again = await(anonymous.post("/auth/reset-password", QJsonObject{{"email", email}}, kTimeout));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 429);
    // The refused request sent nothing new: the first key is still the latest message, and it is
    // the one opened below.
    EXPECT_EQ(latestCode(email), key);
    await(hosted->auth().signOut());
    // Signing in with the old password after the request, and before the key is opened, shows that
    // asking for a reset changes nothing by itself.
    await(hosted->auth().signInWithPassword(email, "first-pass-1"));
    await(hosted->auth().signOut());

    // The key, opened once, sends a new password; the old one stops working.
    EXPECT_EQ(rawRequest("GET", "/api/auth/reset-password/" + key).status, 200);
    EXPECT_EQ(rawRequest("GET", "/api/auth/reset-password/" + key).status, 404);
    // The mailbox now holds the new password in place of the key. The comparison that follows
    // makes sure that a new message was read, because otherwise the key itself would be tried as a
    // password.
    const QString password = latestCode(email);
    ASSERT_NE(password, key);
    EXPECT_EQ(errorOf(hosted->auth().signInWithPassword(email, "first-pass-1")).code(),
              "invalid_credentials");
    await(hosted->auth().signInWithPassword(email, password));
}

// A password set by the reset key, or by a recovery code and a password chosen in the app, ends
// the sessions that the old password opened: their access tokens no longer read the user, their
// refresh tokens no longer give tokens. The session the recovery code opened stays.
TEST_F(RestAccountsTest, APasswordSetByAResetKeyOrACodeEndsEveryOtherSession)
{
    struct Tokens {
        QString access;
        QString refresh;
    };
    // A refused sign-in is recorded as a failure and gives empty tokens, so the test goes on and
    // its later checks fail as well.
    const auto tokensOf = [](const RawReply& reply) {
        EXPECT_EQ(reply.status, 200);
        return Tokens{reply.json.object().value("access_token").toString(),
                      reply.json.object().value("refresh_token").toString()};
    };
    // Signs in by a raw request, so that each call opens a separate session whose tokens the test
    // holds. Several sessions of one account can then be tried side by side without a client for
    // each.
    const auto signIn = [&](const QString& email, const QString& password) {
        return tokensOf(
            rawRequest("POST", "/auth/v1/token?grant_type=password",
                       QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson()));
    };
    // Returns the status and not a yes or no, because the tests tell 200 from the 403 given to a
    // token whose session has ended.
    const auto readsUser = [](const Tokens& tokens) {
        return rawRequest("GET", "/auth/v1/user", {}, {{"Authorization", "Bearer " + tokens.access.toUtf8()}})
            .status;
    };
    const auto refreshes = [](const Tokens& tokens) {
        return rawRequest("POST", "/auth/v1/token?grant_type=refresh_token",
                          QJsonDocument(QJsonObject{{"refresh_token", tokens.refresh}}).toJson())
            .status;
    };

    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    const QString email = uniqueEmail("resetends");
    const auto registered = await(anonymous.post(
        "/auth/register",
        QJsonObject{{"email", email}, {"password", "first-pass-1"}, {"telegramHandle", "@resetter"}},
        kTimeout));
    ASSERT_TRUE(registered);
    // The link must be opened before a reset can be asked for, as the reset is refused while no
    // chat is linked.
    ASSERT_EQ(rawRequest("GET", QUrl(registered->json->value("telegramLinkUrl").toString()).path()).status,
              200);
    const Tokens phone = signIn(email, "first-pass-1");
    const Tokens tv = signIn(email, "first-pass-1");
    // Shows that the token works before the reset, so the 403 below can be put down to the change
    // of password.
    ASSERT_EQ(readsUser(phone), 200);

    const auto reset = await(anonymous.post("/auth/reset-password", QJsonObject{{"email", email}}, kTimeout));
    ASSERT_TRUE(reset);
    ASSERT_EQ(reset->status, 200);
    // Opening the key is the step that changes the password and ends the sessions. The message
    // that it sends replaces the key as the latest one, so the order of the calls to latestCode()
    // matters throughout this test.
    ASSERT_EQ(rawRequest("GET", "/api/auth/reset-password/" + latestCode(email)).status, 200);
    for (const Tokens& old : {phone, tv}) {
        EXPECT_EQ(readsUser(old), 403);
        EXPECT_EQ(refreshes(old), 400);
    }

    const Tokens laptop = signIn(email, latestCode(email));  // the password sent over Telegram
    // Sends a recovery code, which becomes the latest message and is read by the verify call
    // below. Signing the laptop in had to come first, while the latest message was still the
    // password.
    ASSERT_EQ(
        rawRequest("POST", "/auth/v1/recover", QJsonDocument(QJsonObject{{"email", email}}).toJson()).status,
        200);
    const Tokens recovered = tokensOf(rawRequest(
        "POST", "/auth/v1/verify",
        QJsonDocument(QJsonObject{{"email", email}, {"token", latestCode(email)}, {"type", "recovery"}})
            .toJson()));
    // The password is set with the token of the session that the code opened. That session is the
    // one that survives, while the laptop's, opened with the earlier password, ends.
    EXPECT_EQ(rawRequest("PUT", "/auth/v1/user",
                         QJsonDocument(QJsonObject{{"password", "chosen-pass-2"}}).toJson(),
                         {{"Authorization", "Bearer " + recovered.access.toUtf8()}})
                  .status,
              200);
    EXPECT_EQ(readsUser(laptop), 403);
    EXPECT_EQ(refreshes(laptop), 400);
    EXPECT_EQ(readsUser(recovered), 200);
}

TEST_F(RestAccountsTest, RegistrationRefusals)
{
    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    const QString email = uniqueEmail("plain");
    // An empty Telegram handle counts as none, so no link is required. Reading the flag with true
    // as its fallback makes a reply without it fail.
    const auto plain = await(anonymous.post(
        "/auth/register", QJsonObject{{"email", email}, {"password", "first-pass-1"}, {"telegramHandle", ""}},
        kTimeout));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 201);
    EXPECT_FALSE(plain->json->value("requiresTelegramLink").toBool(true));

    struct Case {
        const char* name;
        QJsonObject body;
        int status;
        QString errorPart;
    };
    // The first case depends on the registration above and repeats its address in capitals, which
    // shows that addresses are compared without regard to case. The other two fail on their own
    // fields, and each error text must name the reason.
    const QList<Case> cases{
        {"taken", QJsonObject{{"email", email.toUpper()}, {"password", "first-pass-1"}}, 409,
         "already exists"},
        {"bad e-mail", QJsonObject{{"email", "no-at-sign"}, {"password", "first-pass-1"}}, 400,
         "Invalid email"},
        {"short password", QJsonObject{{"email", uniqueEmail("short")}, {"password", "abc"}}, 400,
         "Password"},
    };
    for (const Case& c : cases) {
        const auto reply = await(anonymous.post("/auth/register", c.body, kTimeout));
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name;
        EXPECT_TRUE(reply->error().contains(c.errorPart)) << c.name << reply->error().toStdString();
    }
    const auto unknown = await(
        anonymous.post("/auth/reset-password", QJsonObject{{"email", uniqueEmail("nobody")}}, kTimeout));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_TRUE(unknown->error().contains("not found"));
}

TEST_F(RestAccountsTest, AccountCreationStatusIsTheServicesChoice)
{
    const RestReply created = post("/users/create", QJsonObject{{"id", user.id},
                                                                {"email", user.email},
                                                                {"name", "rest"},
                                                                {"status", "whatever-the-client-says"}});
    // The status that the client sends is ignored and not refused: the account is still created,
    // with the service's own value.
    EXPECT_EQ(created.status, 201);
    ASSERT_TRUE(created.json);
    EXPECT_EQ(created.json->value("id").toString(), user.id);
    EXPECT_EQ(created.json->value("status").toString(), "active");  // the e-mail was confirmed
    EXPECT_EQ(post("/users/create", QJsonObject{{"id", user.id}, {"email", user.email}}).status, 409);

    // Through the table layer the user can neither activate nor deactivate themself.
    await(hosted->from("users")
              .update(QJsonObject{{"status", "pending"}, {"name", "renamed"}})
              .eq("id", user.id)
              .execute());
    // The new name shows that the update did reach the row, so the unchanged status is the table's
    // decision and not the result of a filter that matched nothing.
    const QJsonObject row = await(hosted->from("users").select("*").eq("id", user.id).single());
    EXPECT_EQ(row.value("status").toString(), "active");
    EXPECT_EQ(row.value("name").toString(), "renamed");
}

// A row the client inserts starts as the service starts one, whatever the insert says.
TEST_F(RestAccountsTest, RowsInsertedByTheClientStartPending)
{
    // Inserts straight into the table as the signed-in user, without the service's account
    // creation. Of the values sent only the id and the name are kept.
    await(hosted->from("users")
              .insert(QJsonObject{{"id", user.id},
                                  {"email", "other@example.com"},
                                  {"name", "self"},
                                  {"status", "active"},
                                  {"credentials", QJsonObject{{"m3u_url", "http://evil.example/get.php"}}},
                                  {"telegram_handle", "planted"},
                                  {"telegram_chat_id", "1"},
                                  {"telegram_linked_at", "2000-01-01T00:00:00Z"},
                                  {"created_at", "2000-01-01T00:00:00Z"}})
              .execute());
    const QJsonObject row = await(hosted->from("users").select("*").eq("id", user.id).single());
    EXPECT_EQ(row.value("status").toString(), "pending");
    EXPECT_EQ(row.value("name").toString(), "self");
    // The address is taken from the signed-in account and not from the insert, so a row cannot
    // claim another address.
    EXPECT_EQ(row.value("email").toString(), user.email);
    for (const char* unset : {"credentials", "telegram_handle", "telegram_chat_id", "telegram_linked_at"})
        EXPECT_TRUE(row.value(unset).isNull()) << unset;
    // The creation time is set afresh as well; the year 2000 sent with the insert must not appear.
    EXPECT_FALSE(row.value("created_at").toString().startsWith("2000"));
}

// A pending account cannot drop its row and have it made again, active, by the service.
TEST_F(RestAccountsTest, APendingAccountCannotDeleteItsRowToBeCreatedAgain)
{
    RestApiClient anonymous(network, {}, stackValue("API_URL"));
    const QString email = uniqueEmail("recreate");
    // Registering with a Telegram handle and not opening the link leaves the account pending,
    // which is the state this test needs.
    const auto registered = await(anonymous.post(
        "/auth/register",
        QJsonObject{
            {"email", email}, {"password", "first-pass-1"}, {"telegramHandle", "@tester"}, {"name", "r"}},
        kTimeout));
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 201);
    // Signs the hosted client in as the new account, and the API client follows it. Without this
    // the creation call below would name another user and get 403 in place of the 409 that shows
    // the row is still there.
    await(hosted->auth().signInWithPassword(email, "first-pass-1"));
    const QString id = hosted->auth().currentUser()->id;

    // 42501 is PostgreSQL's code for insufficient privilege: the delete is refused outright. The
    // two checks after it confirm that the row stayed and is still pending.
    EXPECT_EQ(errorOf(hosted->from("users").remove().eq("id", id).execute()).code(), "42501");
    EXPECT_EQ(post("/users/create", QJsonObject{{"id", id}, {"email", email}}).status, 409);
    EXPECT_EQ(await(hosted->from("users").select("status").eq("id", id).single()).value("status").toString(),
              "pending");
}

}  // namespace
