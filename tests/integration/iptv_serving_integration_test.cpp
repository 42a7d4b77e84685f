// The provider stand-in serving as a real provider does: channels and films play on, and calls
// answer, while it writes big lists for other clients.
#include "rest_api/api_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zuvelo::testing;

namespace {

// One GET on a connection of its own, read as it arrives.
struct Fetch {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    Fetch(const QString& pathAndQuery, const QByteArray& extraHeaders = {})
    {
        const QUrl iptv(stackValue(QStringLiteral("IPTV_URL")));
        socket->connectToHost(iptv.host(), quint16(iptv.port()));
        socket->write("GET " + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: " + iptv.authority().toUtf8() +
                      "\r\n" + extraHeaders + "\r\n");
    }
    void read() { received += socket->readAll(); }
    bool answered() const { return received.contains("\r\n\r\n"); }
    int status() const { return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0; }
};

// Runs the event loop until the condition holds, at most `limitMs`; reads every fetch as it goes.
template <typename Condition> bool runUntil(std::vector<Fetch*> fetches, Condition done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (Fetch* fetch : fetches)
            fetch->read();
        if (done())
            return true;
    }
    return false;
}

}  // namespace

// A resumed download of the large playlist is written whole, which takes a while: meanwhile the
// channels already playing go on, and a film and the account check answer at once.
TEST(IptvServing, StreamsAndCallsAnswerWhileBigListsAreWritten)
{
    Fetch news(QStringLiteral("/free/news.ts"));
    Fetch sports(QStringLiteral("/free/sports.ts"));
    ASSERT_TRUE(runUntil(
        {&news, &sports}, [&] { return news.answered() && sports.answered(); }, 20000));
    ASSERT_EQ(news.status(), 200);
    ASSERT_EQ(sports.status(), 200);

    const QByteArray range = "Range: bytes=0-99\r\n";
    Fetch firstList(QStringLiteral("/playlists/large.m3u"), range);
    Fetch secondList(QStringLiteral("/playlists/large.m3u"), range);
    std::vector<Fetch*> lists{&firstList, &secondList};
    // Both lists are being written once they have had a moment to arrive.
    runUntil(
        lists, [] { return false; }, 300);
    const qsizetype newsBefore = news.received.size();
    const qsizetype sportsBefore = sports.received.size();

    Fetch film(QStringLiteral("/free/movie6.mp4"), "Range: bytes=0-\r\n");
    Fetch account(
        QStringLiteral("/player_api.php?username=%1&password=%2")
            .arg(stackValue(QStringLiteral("XTREAM_USER")), stackValue(QStringLiteral("XTREAM_PASSWORD"))));
    std::vector<Fetch*> all{&news, &sports, &firstList, &secondList, &film, &account};
    const bool served = runUntil(
        all,
        [&] {
            return film.answered() && account.received.contains(R"("auth":1)") &&
                   news.received.size() > newsBefore && sports.received.size() > sportsBefore;
        },
        20000);
    ASSERT_TRUE(served);
    // All of that came before the lists, which were asked for first.
    EXPECT_FALSE(firstList.answered() && secondList.answered());
    EXPECT_EQ(film.status(), 206);
    EXPECT_EQ(account.status(), 200);

    ASSERT_TRUE(runUntil(
        all, [&] { return firstList.answered() && secondList.answered(); }, 60000));
    EXPECT_EQ(firstList.status(), 206);
    EXPECT_EQ(secondList.status(), 206);
}
