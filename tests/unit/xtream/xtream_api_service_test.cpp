/*
 * Tests XtreamApiService from its address helpers up to whole fetches over local HTTP: credentials
 * read from playlist addresses, limits on time and size, text decoding and error texts.
 * ScriptedPanel answers /player_api.php from m_answers by action and records what was asked;
 * TricklingPanel writes raw HTTP to its sockets to keep a body unfinished. Fetches go through
 * outcomeOf(), which gives a value or an error text. Several tests compare that text word for
 * word, so rewording an error in the service breaks them.
 */
#include "data/services/xtream/xtream_api_service.h"

#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

TEST(XtreamCredentials, ComeFromTheQueryOrThePath)
{
    // A port is kept unless it is the default of its scheme: 8080 stays, 443 with https and 80
    // with http go. Values are percent-decoded, so a%26b becomes a&b. An empty password counts as
    // given, a missing one does not. In a path, the kind is matched in either case and is not
    // taken for the user, so /live/u leaves no password and yields nothing.
    struct Case {
        const char* url;
        std::optional<XtreamCodes> codes;
    } cases[] = {
        {"http://panel.test:8080/get.php?username=u&password=p&type=m3u_plus",
         XtreamCodes("http://panel.test:8080", "u", "p")},
        {"http://panel.test/live/u/p/123.ts", XtreamCodes("http://panel.test", "u", "p")},
        {"https://panel.test:443/u/p/123", XtreamCodes("https://panel.test", "u", "p")},
        {"http://panel.test:80/get.php?username=a%26b&password=",
         XtreamCodes("http://panel.test", "a&b", "")},
        {"http://panel.test/MOVIE/us%20er/pw/1.mp4", XtreamCodes("http://panel.test", "us er", "pw")},
        {"http://panel.test/live/u", std::nullopt},
        {"http://panel.test/u", std::nullopt},
        {"http://panel.test/get.php?username=u", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(XtreamApiService::convertM3uUrlToXtream(QString::fromUtf8(c.url)), c.codes);
    }
}

TEST(XtreamCredentials, NeverReachTheLog)
{
    LogCapture log;
    XtreamApiService::convertM3uUrlToXtream(
        QStringLiteral("http://panel.test/get.php?username=alice&password=s3cret"));
    XtreamApiService::convertM3uUrlToXtream(QStringLiteral("http://panel.test/only/s3cret-path/x"));
    XtreamApiService::convertM3uUrlToXtream(QStringLiteral("http://panel.test/s3cret"));
    EXPECT_FALSE(log.all().contains(QStringLiteral("s3cret"))) << log.all().toStdString();
    // Shows that something was logged, so the check above does not pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("http://panel.test")));
}

TEST(XtreamRequests, AddressesKeepTheServerAsHeldAndEncodeCredentials)
{
    EXPECT_EQ(XtreamApiService::playerApiUrl(XtreamCodes("http://panel.test:8080", "user.name-1", "Pa_ss~9"),
                                             QStringLiteral("get_live_streams"))
                  .toEncoded(),
              "http://panel.test:8080/"
              "player_api.php?username=user.name-1&password=Pa_ss~9&action=get_live_streams");
    // The slash at the end of the server is kept, hence the double slash. In the password, # would
    // start the fragment and a raw + may be read as a blank, so both are escaped.
    EXPECT_EQ(XtreamApiService::playerApiUrl(XtreamCodes("http://panel.test/", "a&b", "p#w d+"),
                                             QStringLiteral("get_series_info"), QStringLiteral("42"))
                  .toEncoded(),
              "http://panel.test//"
              "player_api.php?username=a%26b&password=p%23w%20d%2B&action=get_series_info&series_id=42");
}

// A panel in the test process whose answers each test scripts by action.
class ScriptedPanel : public ::testing::Test {
protected:
    struct Answer {
        QByteArray body;
        QByteArray contentType = "application/json";
        QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
        bool silent = false;  // never answers
    };

    void SetUp() override
    {
        m_http.server.route(QStringLiteral("/player_api.php"), [this](const QHttpServerRequest& request,
                                                                      QHttpServerResponder&& responder) {
            const QUrlQuery query(request.url());
            m_requests << request.url();
            m_headers << request.headers();
            // An action without a script gets a default Answer: status 200 with an empty body, not
            // an HTTP error.
            const Answer answer = m_answers.value(query.queryItemValue(QStringLiteral("action")));
            if (answer.silent) {
                m_held.push_back(std::move(responder));
                return;
            }
            responder.write(answer.body, answer.contentType, answer.status);
        });
        ASSERT_NE(m_http.port, 0);
    }

    XtreamCodes codes() const { return XtreamCodes(m_http.base(), QStringLiteral("u"), QStringLiteral("p")); }

    LocalHttpServer m_http;
    QHash<QString, Answer> m_answers;
    QList<QUrl> m_requests;
    QList<QList<std::pair<QByteArray, QByteArray>>> m_headers;
    std::vector<QHttpServerResponder> m_held;
};

TEST_F(ScriptedPanel, ListFetchesSendTheIptvHeadersAndRaiseEveryFailure)
{
    m_answers["get_live_streams"] = {R"([{"stream_id":1,"name":"One"}])"};
    m_answers["get_vod_streams"] = {"", "text/plain", QHttpServerResponder::StatusCode::NotFound};
    // A refusal comes with status 200, so only the body tells that the login failed.
    m_answers["get_series"] = {R"({"user_info":{"auth":0}})"};
    XtreamApiService api;

    const auto live = outcomeOf(api.fetchLiveStreams(codes()));
    ASSERT_TRUE(live.ok()) << live.error.toStdString();
    EXPECT_EQ(live.value->size(), 1);
    const auto headers = m_headers.value(0);
    // HTTP header names are case-insensitive, so the lookup ignores case. An absent header gives
    // an empty array and fails the comparison.
    const auto header = [&headers](const char* name) {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    };
    EXPECT_EQ(header("User-Agent"), "VLC/3.0.20 LibVLC/3.0.20");
    EXPECT_EQ(header("Accept"), "*/*");
    EXPECT_EQ(header("Connection").toLower(), "keep-alive");

    EXPECT_EQ(outcomeOf(api.fetchVodStreams(codes())).error, "Failed to fetch VOD: 404");
    EXPECT_EQ(outcomeOf(api.fetchSeriesOnly(codes())).error, "The server rejected the user name or password");

    // fetchAllContent keeps what it could get.
    const auto all = outcomeOf(api.fetchAllContent(codes()));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value->size(), 1);
}

TEST_F(ScriptedPanel, ALateHeadOrBodyEndsInATimeout)
{
    m_answers["get_live_streams"] = {.silent = true};
    XtreamApiService::Timeouts limits;
    // Only the live head limit is shortened; the silent panel never sends a head, so this is the
    // limit that ends the fetch.
    limits.liveHead = 200ms;
    XtreamApiService api(nullptr, limits);
    EXPECT_EQ(outcomeOf(api.fetchLiveStreams(codes())).error, "The server did not answer in time");
}

// A panel that answers the head at once, then trickles a byte of body now and then, and gives
// up after a few seconds.
class TricklingPanel : public QTcpServer {
public:
    TricklingPanel()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // The head has no Content-Length, so the body lasts until the connection closes.
                // The head arrives at once, so the body limit is what has to end the fetch.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[");
                // The timer is a child of the socket and is deleted with it, so it cannot write to
                // a dead one.
                auto* drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                // One byte each 20 ms is some 15 bytes within the 300 ms body limit used below: a
                // limit on silence alone would not end this transfer.
                drip->start(20);
                // Later than the 2000 ms the test allows, so a fetch that ends only because the
                // panel hung up fails the time check.
                QTimer::singleShot(3s, socket, [socket] { socket->disconnectFromHost(); });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    XtreamCodes codes() const
    {
        return XtreamCodes(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()), QStringLiteral("u"),
                           QStringLiteral("p"));
    }
};

TEST(XtreamTimeouts, ATrickledListEndsAtItsBodyLimit)
{
    TricklingPanel panel;
    XtreamApiService::Timeouts limits;
    limits.liveHead = limits.vodHead = limits.seriesHead = 2s;
    limits.liveBody = limits.vodBody = limits.seriesBody = 300ms;
    XtreamApiService api(nullptr, limits);
    const struct {
        QCoro::Task<QList<Channel>> (XtreamApiService::*fetch)(XtreamCodes, CancellationToken);
        const char* error;
    } lists[] = {
        {&XtreamApiService::fetchLiveStreams, "Live streams download timed out"},
        {&XtreamApiService::fetchVodStreams, "VOD download timed out"},
        {&XtreamApiService::fetchSeriesOnly, "Series download timed out"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.error);
        QElapsedTimer clock;
        clock.start();
        // The empty token is spelled out because default arguments do not apply to a call through
        // a member pointer.
        EXPECT_EQ(outcomeOf((api.*list.fetch)(panel.codes(), {})).error, QString::fromUtf8(list.error));
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST_F(ScriptedPanel, AListLargerThanTheLimitFailsClearly)
{
    // These two rows make 59 bytes: above the first limit of 40, below the second of 100.
    m_answers["get_live_streams"] = {R"([{"stream_id":1,"name":"One"},{"stream_id":2,"name":"Two"}])"};
    XtreamApiService::Timeouts limits;
    limits.maxListBytes = 40;
    XtreamApiService small(nullptr, limits);
    EXPECT_EQ(outcomeOf(small.fetchLiveStreams(codes())).error,
              "Failed to fetch live streams: the reply is larger than the limit of 40 bytes");
    limits.maxListBytes = 100;
    XtreamApiService enough(nullptr, limits);
    EXPECT_EQ(outcomeOf(enough.fetchLiveStreams(codes())).value->size(), 2);
}

TEST_F(ScriptedPanel, SeriesInfoAnswersTheObjectOrNone)
{
    XtreamApiService api;
    m_answers["get_series_info"] = {R"({"seasons":[],"episodes":{"1":[],"2":[]}})"};
    const auto info = outcomeOf(api.fetchSeriesInfo(codes(), QStringLiteral("9")));
    ASSERT_TRUE(info.ok());
    ASSERT_TRUE(info.value->has_value());
    EXPECT_EQ((**info.value)[u"episodes"].toObject().size(), 2);
    EXPECT_TRUE(m_requests.last().toString().endsWith("&action=get_series_info&series_id=9"));

    // Unlike the list fetches, these failures raise nothing: a body that is an array, a status of
    // 500, bad UTF-8 under a JSON type and plain garbage each give a good outcome with no object.
    for (const Answer& answer :
         {Answer{"[]"},
          Answer{"{}", "application/json", QHttpServerResponder::StatusCode::InternalServerError},
          Answer{"{\"a\":\"\xff\"}", "application/json"}, Answer{"garbage"}}) {
        m_answers["get_series_info"] = answer;
        const auto none = outcomeOf(api.fetchSeriesInfo(codes(), QStringLiteral("9")));
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none.value->has_value()) << answer.body.toStdString();
    }
    // Latin-1 when the type is not JSON and names no character set.
    m_answers["get_series_info"] = {"{\"name\":\"Caf\xe9\"}", "text/html"};
    const auto latin = outcomeOf(api.fetchSeriesInfo(codes(), QStringLiteral("9")));
    ASSERT_TRUE(latin.ok() && latin.value->has_value());
    // The byte E9 is é in Latin-1 but is not valid UTF-8 here, so the name is right only if the
    // text was read as Latin-1.
    EXPECT_EQ((**latin.value)[u"name"].toString(), QStringLiteral("Café"));
}

TEST_F(ScriptedPanel, ErrorsAndLogsCarryNoCredentials)
{
    LogCapture log;
    // Longer names than u and p, which would turn up in almost any text by chance.
    const XtreamCodes secret(m_http.base(), QStringLiteral("alice"), QStringLiteral("s3cret"));
    m_answers["get_live_streams"] = {"oops"};
    XtreamApiService api;
    const QString liveError = outcomeOf(api.fetchLiveStreams(secret)).error;
    // A panel that refuses the connection.
    const QString networkError =
        outcomeOf(api.fetchVodStreams(
                      XtreamCodes(refusedBase(), QStringLiteral("alice"), QStringLiteral("s3cret"))))
            .error;
    // Only the start is fixed; the rest of the text depends on the network error.
    EXPECT_TRUE(networkError.startsWith("Failed to fetch VOD: ")) << networkError.toStdString();
    for (const QString& text : {liveError, networkError, log.all()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("alice"))) << text.toStdString();
    }
}

}  // namespace
