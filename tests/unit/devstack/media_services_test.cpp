#include "support/http_fetch.h"

#include "iptv/iptv_routes.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace zuvelo::devstack;

namespace {

class MediaServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The address and the country code are the whole configuration; the country and city names
        // expected below follow from the code.
        registerMediaServices(m_server.server, {QStringLiteral("198.51.100.7"), QStringLiteral("FR")});
    }
    Fetched get(const QString& path) { return fetch(m_server.base() + path); }
    LocalHttpServer m_server;
};

TEST_F(MediaServicesTest, ImagePathsAnswerPostersAndBackdropsOfTheirSize)
{
    struct Case {
        const char* path;
        QByteArray type;
        QSize size;
    };
    // The width comes from the path and the height from the kind: posters are 2:3, so 500 gives
    // 750, and names ending in _backdrop are 16:9. Fractions are cut off: 300 * 9 / 16 = 168.75
    // gives 168. The original size is 1280 wide.
    const Case cases[] = {
        {"/tmdb/t/p/w500/movie_12.jpg", "image/jpeg", {500, 750}},
        {"/tmdb/t/p/w92/live_3.png", "image/png", {92, 138}},
        {"/tmdb/t/p/w1280/series_4_backdrop.jpg", "image/jpeg", {1280, 720}},
        {"/tmdb/t/p/original/abcDEF123.jpg", "image/jpeg", {1280, 1920}},
        {"/tmdb/t/p/w300/series_9_backdrop.jpg", "image/jpeg", {300, 168}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Fetched f = get(QString::fromLatin1(c.path));
        ASSERT_EQ(f.status, 200);
        EXPECT_EQ(f.headers.value("content-type"), c.type);
        EXPECT_EQ(QImage::fromData(f.body).size(), c.size);
    }
    // The same path gives the same picture; another path another one.
    EXPECT_EQ(get(QStringLiteral("/tmdb/t/p/w342/movie_1.jpg")).body,
              get(QStringLiteral("/tmdb/t/p/w342/movie_1.jpg")).body);
    EXPECT_NE(get(QStringLiteral("/tmdb/t/p/w342/movie_1.jpg")).body,
              get(QStringLiteral("/tmdb/t/p/w342/movie_2.jpg")).body);
}

TEST_F(MediaServicesTest, UnknownSizesAndOddFileNamesAreNotFound)
{
    // One unknown width, one unsupported file type, then names with an encoded space, an encoded
    // slash and no characters at all.
    for (const char* path :
         {"/tmdb/t/p/w999/movie_1.jpg", "/tmdb/t/p/w500/movie_1.gif", "/tmdb/t/p/w500/a%20b.jpg",
          "/tmdb/t/p/w500/..%2Fsecret.jpg", "/tmdb/t/p/w500/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(QString::fromLatin1(path)).status, 404);
    }
}

// Images are files to a client: byte ranges within answer their part, past the end 416.
TEST_F(MediaServicesTest, ImageByteRangesAnswerTheirPartOr416PastTheEnd)
{
    const QString path = QStringLiteral("/tmdb/t/p/w92/movie_1.jpg");
    const QByteArray whole = get(path).body;
    // Makes sure that bytes 10-19 and the last four lie within the image.
    ASSERT_GT(whole.size(), 100);
    const Fetched part = fetch(m_server.base() + path, {{"Range", "bytes=10-19"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.mid(10, 10));
    const Fetched tail = fetch(m_server.base() + path, {{"Range", "bytes=-4"}});
    EXPECT_EQ(tail.body, whole.right(4));
    // Offsets count from 0, so a start equal to the size is the first one past the end.
    const Fetched past =
        fetch(m_server.base() + path, {{"Range", "bytes=" + QByteArray::number(whole.size()) + "-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers.value("content-range"), "bytes */" + QByteArray::number(whole.size()));
}

TEST_F(MediaServicesTest, IpEchoAndGeolocationAnswerTheShapesClientsRead)
{
    const Fetched echo = get(QStringLiteral("/ip/echo?format=json"));
    EXPECT_EQ(QJsonDocument::fromJson(echo.body).object()[u"ip"].toString(), QStringLiteral("198.51.100.7"));
    // Without the format parameter the body is the bare address, with no JSON around it.
    EXPECT_EQ(get(QStringLiteral("/ip/echo")).body, QByteArray("198.51.100.7"));

    const QJsonObject geo = QJsonDocument::fromJson(get(QStringLiteral("/ip/geo/json/")).body).object();
    EXPECT_EQ(geo[u"country_code"].toString(), QStringLiteral("FR"));
    EXPECT_EQ(geo[u"country_name"].toString(), QStringLiteral("France"));
    EXPECT_EQ(geo[u"city"].toString(), QStringLiteral("Paris"));
    EXPECT_EQ(geo[u"ip"].toString(), QStringLiteral("198.51.100.7"));
}

}  // namespace
