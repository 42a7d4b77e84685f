// The small account services: the device list and its texts, the credential check, the feedback
// row and the viewer profiles.
#include "core/config/build_settings.h"
#include "data/services/accounts/device_management_service.h"
#include "data/services/accounts/feedback_service.h"
#include "platform/hosted/hosted_session.h"
#include "platform/rest/rest_api_client.h"
#include "platform/storage/box_store.h"
#include "presentation/state/profile_provider.h"
#include "services/credential_sync_service.h"
#include "support/local_http_server.h"
#include "support/test_accounts.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// Checks how the account services read replies, keep state and build rows, without a real backend.
// The DeviceList tests set answer and status, call the service, and the local route replies with
// those values while noting the request in seen. The credential and profile tests pass lambdas
// that capture local variables by reference, so assigning to the variable changes what the service
// sees on its next call. Asynchronous calls are run to their end with QCoro::waitFor, which keeps
// the event loop turning meanwhile.
QJsonObject device(const char* id, const char* manufacturer = nullptr, const char* model = nullptr)
{
    QJsonObject json{{"id", id}, {"device_name", "Desk"}};
    if (manufacturer)
        json.insert("manufacturer", manufacturer);
    if (model)
        json.insert("model", model);
    return json;
}

TEST(DeviceInfo, DisplayNameAndLastActiveTexts)
{
    // Maker and model are joined when both are there and a model may stand alone, but a maker
    // without a model falls back to device_name, here "Desk".
    EXPECT_EQ(DeviceInfo::fromJson(device("1", "windows", "windows")).displayName(), "windows windows");
    EXPECT_EQ(DeviceInfo::fromJson(device("1", nullptr, "Pixel")).displayName(), "Pixel");
    EXPECT_EQ(DeviceInfo::fromJson(device("1", "Acme", nullptr)).displayName(), "Desk");
    EXPECT_EQ(DeviceInfo::fromJson(QJsonObject{{"id", "1"}}).displayName(), "Unknown Device");

    ManualClock clock;
    // Cut to whole seconds because Qt::ISODate writes no fraction.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count(), Qt::UTC);
    // Units round down: 49 hours is two days and one hour and reads "2 days ago". A time in the
    // future, the -3600 case, still reads "Just now", and one hour has no singular form.
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {{59, "Just now"},
                 {-3600, "Just now"},
                 {59 * 60, "59 minutes ago"},
                 {60 * 60, "1 hours ago"},
                 {(23 * 60 + 59) * 60, "23 hours ago"},
                 {24 * 3600, "1 days ago"},
                 {49 * 3600, "2 days ago"}};
    for (const auto& c : cases) {
        QJsonObject json{{"id", "1"}, {"last_activity", now.addSecs(-c.secondsAgo).toString(Qt::ISODate)}};
        EXPECT_EQ(DeviceInfo::fromJson(json).lastActiveString(clock), c.text) << c.secondsAgo;
    }
    // Text that is no ISO date must not be taken for a very old or a fresh time.
    EXPECT_EQ(DeviceInfo::fromJson(QJsonObject{{"id", "1"}, {"last_activity", "yesterday"}})
                  .lastActiveString(clock),
              "Unknown");
}

class DeviceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads answer and status when the request arrives, so a test can change them
        // between two calls on the same server. An entry in seen is the action, a space and the
        // body.
        http.server.route(QStringLiteral("/api/devices/<arg>"),
                          [this](const QString& action, const QHttpServerRequest& request) {
                              seen.append(action + u' ' + QString::fromUtf8(request.body()));
                              return QHttpServerResponse(QJsonDocument(answer).toJson(), status);
                          });
        // The port is checked here because a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_GT(http.port, 0);
    }

    // Declaration order matters: api needs network and the address of the server that is already
    // up, and service needs api. Destruction runs the other way round.
    QNetworkAccessManager network;
    LocalHttpServer http;
    RestApiClient api{network, [] { return QStringLiteral("t"); }, http.url(QStringLiteral("/api"))};
    DeviceManagementService service{api};
    QJsonObject answer;
    QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
    QStringList seen;
};

TEST_F(DeviceList, ListsInOrderAndEmptiesOnAnyFault)
{
    answer = {{"success", true}, {"devices", QJsonArray{device("a"), device("b", "Acme", "Box")}}};
    const auto devices = QCoro::waitFor(service.getActiveDevices(QStringLiteral("u1")));
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[1].displayName(), "Acme Box");
    // value(0) gives an empty string when no request came, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(seen.value(0).contains(R"("userId":"u1")"));

    // One entry without an id empties the whole list, though the entry "a" beside it is complete.
    answer = {{"success", true}, {"devices", QJsonArray{device("a"), QJsonObject{{"device_name", "no id"}}}}};
    EXPECT_TRUE(QCoro::waitFor(service.getActiveDevices(QStringLiteral("u1"))).isEmpty());
    // A started_at that is a number has the same effect.
    answer = {{"success", true}, {"devices", QJsonArray{QJsonObject{{"id", "a"}, {"started_at", 5}}}}};
    EXPECT_TRUE(QCoro::waitFor(service.getActiveDevices(QStringLiteral("u1"))).isEmpty());
    // Status 200 and a good entry do not help when success is false.
    answer = {{"success", false}, {"devices", QJsonArray{device("a")}}};
    EXPECT_TRUE(QCoro::waitFor(service.getActiveDevices(QStringLiteral("u1"))).isEmpty());
}

TEST_F(DeviceList, RemovalNeedsStatus200AndSuccess)
{
    answer = {{"success", true}};
    EXPECT_TRUE(QCoro::waitFor(service.removeDevice(QStringLiteral("u1"), QStringLiteral("s9"))));
    EXPECT_TRUE(seen.last().contains(R"("sessionId":"s9")"));
    // The body still says success, so here the status alone has to turn the result to false;
    // below, the body does it under status 200.
    status = QHttpServerResponse::StatusCode::InternalServerError;
    EXPECT_FALSE(QCoro::waitFor(service.removeDevice(QStringLiteral("u1"), QStringLiteral("s9"))));
    status = QHttpServerResponse::StatusCode::Ok;
    answer = {{"success", false}};
    EXPECT_FALSE(QCoro::waitFor(service.removeDevice(QStringLiteral("u1"), QStringLiteral("s9"))));
}

// Rebuilds a test account with only the credentials time exchanged; nullopt stands for an account
// without such a time.
UserAccount accountChangedAt(std::optional<QDateTime> changed)
{
    UserAccount base = testAccount("active", QDateTime::currentDateTimeUtc(), true);
    UserAccount::Fields fields = base.fields();
    fields.credentialsUpdatedAt = changed;
    return UserAccount(fields);
}

TEST(CredentialSync, FirstCheckRemembersThenOnlyALaterTimeCounts)
{
    QTemporaryDir dir;
    BoxStore store(dir.path());
    std::optional<UserAccount> account;
    // Both lambdas look up their value when the check runs, so each assignment to account below is
    // what the next check finds.
    CredentialSyncService service([&]() -> QCoro::Task<std::optional<UserAccount>> { co_return account; },
                                  [&] { return store.preferences(); });
    const auto check = [&] { return QCoro::waitFor(service.checkForCredentialUpdates()); };
    // A fixed time will do, because the checks compare account times with each other and not with
    // the present.
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);

    EXPECT_FALSE(check());  // signed out
    account = accountChangedAt(t0);
    EXPECT_FALSE(check());  // first check on this installation, however recent
    EXPECT_FALSE(check());  // the same time again
    account = accountChangedAt(t0.addSecs(1));
    EXPECT_TRUE(check());
    EXPECT_FALSE(check());  // remembered
    // An account without a time is no update, although an earlier time is stored.
    account = accountChangedAt(std::nullopt);
    EXPECT_FALSE(check());

    // A damaged stored time starts over as a first check instead of failing every check.
    store.preferences().set(QStringLiteral("last_credentials_timestamp"), QStringLiteral("garbage"));
    // t0+5 s is later than the t0+1 s remembered before the damage, yet the check is false: the
    // time is only stored, and t0+6 s is then measured against it.
    account = accountChangedAt(t0.addSecs(5));
    EXPECT_FALSE(check());
    account = accountChangedAt(t0.addSecs(6));
    EXPECT_TRUE(check());
}

TEST(Feedback, RowCarriesTheRealVersionAndNullsWhenUnknown)
{
    const QJsonObject anonymous = FeedbackService::feedbackRow(std::nullopt, std::nullopt, FeedbackType::bug,
                                                               "It froze", std::nullopt, "Player");
    // isNull() is false for a key that is absent, so this also requires the row to carry each key
    // with an explicit null.
    for (const char* key : {"user_id", "email", "name"})
        EXPECT_TRUE(anonymous.value(QLatin1StringView(key)).isNull()) << key;
    EXPECT_EQ(anonymous.value("feedback_type"), "bug");
    EXPECT_EQ(anonymous.value("app_version").toString(), QString::fromUtf8(settings::kAppVersion));
    EXPECT_FALSE(anonymous.value("app_version").toString().isEmpty());
    // Compared with its own lower-case form, so the test holds on whichever platform it runs.
    EXPECT_EQ(anonymous.value("platform").toString(), anonymous.value("platform").toString().toLower());
    EXPECT_EQ(anonymous.value("status"), "new");
    EXPECT_TRUE(anonymous.value("device_info").isObject());

    HostedUser user{"id-1", "me@x.io", QJsonObject{{"name", "Me"}}, {}};
    const QJsonObject signedIn = FeedbackService::feedbackRow(
        user, QStringLiteral("other@x.io"), FeedbackType::improvement, "m", std::nullopt, "s");
    EXPECT_EQ(signedIn.value("user_id"), "id-1");
    EXPECT_EQ(signedIn.value("email"), "other@x.io");  // the given address wins
    // No name was passed; it comes from the user's metadata.
    EXPECT_EQ(signedIn.value("name"), "Me");
}

TEST(Profiles, RandomIdsKeptPerUser)
{
    ProfileRepositoryImpl repository;
    // The provider asks the lambda for the current user, so assigning to this variable acts as a
    // change of user.
    QString user = QStringLiteral("alice");
    ProfileProvider profiles(repository, [&] { return user; });
    EXPECT_FALSE(profiles.isLoading());
    EXPECT_TRUE(profiles.profiles().isEmpty());
    profiles.createProfile("45B7D1", "person", false, "  Al  ");
    // An id made from the time or from the values would collide here.
    profiles.createProfile("45B7D1", "person", true, "Al");  // same millisecond, same values
    ASSERT_EQ(profiles.profiles().size(), 2);
    EXPECT_EQ(profiles.profiles()[0].name, "Al");
    EXPECT_NE(profiles.profiles()[0].id, profiles.profiles()[1].id);
    // fromString gives a null QUuid for text that is no UUID, so this checks the format of the id.
    EXPECT_FALSE(QUuid::fromString(profiles.profiles()[0].id).isNull());

    user = QStringLiteral("bob");
    EXPECT_TRUE(profiles.profiles().isEmpty());
    // Switching users must hide the other user's profiles, not drop them.
    user = QStringLiteral("alice");
    EXPECT_EQ(profiles.profiles().size(), 2);
}

}  // namespace
