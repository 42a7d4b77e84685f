/*
 * Runs the country lookup against a local HTTP server and a preference store in a temporary
 * folder. The tests set the server's reply or the stored preferences, ask for the country, then
 * compare the answer with the number of requests and with what was stored. The answer comes from a
 * chosen country first, then the stored code, then the server.
 */
#include "data/services/geolocation/geolocation_service.h"

#include "platform/storage/box_store.h"
#include "support/local_http_server.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuvelo;

namespace {

class Geolocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads reply and status when a request arrives, so a test can change them
        // between two lookups.
        http.server.route(QStringLiteral("/json/"), [this] {
            ++lookups;
            return QHttpServerResponse(QByteArray(reply), status);
        });
        ASSERT_GT(http.port, 0);
    }

    std::optional<QString> country()
    {
        // A new service for each call remembers nothing from the last one, so a repeated answer
        // can only come through the store. waitFor runs an event loop until the task ends.
        GeolocationService service(
            network, [this] { return store.preferences(); }, http.url(QStringLiteral("/")));
        return QCoro::waitFor(service.getUserCountryCode());
    }

    QTemporaryDir dir;
    // Needs dir to be built first, so the order of these two members matters.
    BoxStore store{dir.path()};
    QNetworkAccessManager network;
    LocalHttpServer http;
    QByteArray reply = R"({"country_code":"KE","country_name":"Kenya","city":"Nairobi","ip":"203.0.113.9"})";
    QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
    int lookups = 0;
};

TEST_F(Geolocation, LooksUpOnceThenAnswersFromTheStoredCode)
{
    EXPECT_EQ(country(), QStringLiteral("KE"));
    EXPECT_EQ(country(), QStringLiteral("KE"));
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(store.preferences().get<QString>(QStringLiteral("user_country_code")), QStringLiteral("KE"));
}

TEST_F(Geolocation, AChosenCountryWinsOverEverything)
{
    store.preferences().set(QStringLiteral("user_country_code"), QStringLiteral("KE"));
    store.preferences().set(QStringLiteral("manual_country_override"), QStringLiteral("FR"));
    EXPECT_EQ(country(), QStringLiteral("FR"));
    EXPECT_EQ(lookups, 0);
}

TEST_F(Geolocation, RefusalsAndOddRepliesGiveNoneAndStoreNothing)
{
    status = QHttpServerResponse::StatusCode::TooManyRequests;
    EXPECT_EQ(country(), std::nullopt);
    status = QHttpServerResponse::StatusCode::Ok;
    reply = R"({"country_code":404})";
    EXPECT_EQ(country(), std::nullopt);
    EXPECT_EQ(lookups, 2);  // nothing was stored, so each call asks again
    EXPECT_FALSE(store.preferences().contains(QStringLiteral("user_country_code")));
}

TEST_F(Geolocation, BrokenPreferencesGiveNone)
{
    // The return type is spelled out because a lambda that only throws would be deduced as void.
    // The exception must end as an empty answer, not reach the caller.
    GeolocationService service(
        network, []() -> PreferencesStore { throw std::runtime_error("closed"); }, http.base());
    EXPECT_EQ(QCoro::waitFor(service.getUserCountryCode()), std::nullopt);
}

}  // namespace
