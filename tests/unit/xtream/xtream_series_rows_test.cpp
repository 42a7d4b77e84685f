// The seasons and episodes the Xtream series import writes from a "get_series_info" reply.
#include "data/services/hosted/xtream_series_importer_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(XtreamSeriesRowsTest, SeasonsInNumberOrderAndOnlyBadEntriesSkipped)
{
    const QJsonObject episodes = parse(R"({
        "10": [{"id": 100, "episode_num": 1}],
        "2": [{"id": 21, "episode_num": "3", "title": "Third", "container_extension": "mkv",
               "info": {"movie_image": "http://img/21.jpg", "plot": "P", "duration": "00:40:00"}},
              {"id": 22, "episode_num": "x"},
              {"id": 23, "episode_num": 1, "info": "not an object"},
              {"id": 24, "episode_num": 2},
              {"id": 25, "episode_num": 3}],
        "1": [{"id": 11}],
        "S1": [{"id": 99, "episode_num": 1}],
        "3": "not a list"
    })");
    const XtreamCodes codes(QStringLiteral("http://panel.test/"), QStringLiteral("u"), QStringLiteral("p"));
    const QList<SeasonRows> seasons =
        XtreamSeriesImporterService::seasonRowsOf(episodes, codes, QStringLiteral("http://img/cover.jpg"));

    ASSERT_EQ(seasons.size(), 3);
    EXPECT_EQ(seasons[0].seasonNumber, 1);
    EXPECT_EQ(seasons[1].seasonNumber, 2);
    EXPECT_EQ(seasons[2].seasonNumber, 10);

    // No number and no title: episode 1, "Episode 1"; no extension: ".mp4"; the address keeps
    // the server's own "/".
    const QJsonObject first = seasons[0].episodes.at(0);
    EXPECT_EQ(first.value("episode_number").toInt(), 1);
    EXPECT_EQ(first.value("title").toString(), "Episode 1");
    EXPECT_EQ(first.value("stream_url").toString(), "http://panel.test//series/u/p/11.mp4");
    EXPECT_EQ(first.value("thumbnail").toString(), "http://img/cover.jpg");

    // A number sent as text is read; an unreadable episode goes alone; a repeated number keeps
    // the first; episodes come in ascending number.
    const QList<QJsonObject>& second = seasons[1].episodes;
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].value("episode_number").toInt(), 2);
    EXPECT_EQ(second[1].value("episode_number").toInt(), 3);
    EXPECT_EQ(second[1].value("title").toString(), "Third");
    EXPECT_EQ(second[1].value("stream_url").toString(), "http://panel.test//series/u/p/21.mkv");
    EXPECT_EQ(second[1].value("thumbnail").toString(), "http://img/21.jpg");
    EXPECT_EQ(second[1].value("duration").toString(), "00:40:00");
}

TEST(XtreamSeriesRowsTest, RatingsReadAsNumbersOrNothing)
{
    EXPECT_EQ(XtreamSeriesImporterService::parseDouble(QJsonValue(7)), 7.0);
    EXPECT_EQ(XtreamSeriesImporterService::parseDouble(QJsonValue("8.5")), 8.5);
    EXPECT_EQ(XtreamSeriesImporterService::parseDouble(QJsonValue("n/a")), std::nullopt);
    EXPECT_EQ(XtreamSeriesImporterService::parseDouble(QJsonValue()), std::nullopt);
}

TEST(XtreamSeriesRowsTest, APlaylistAddressAloneNamesThePanelItsSeriesComeFrom)
{
    const XtreamCodes stored(QStringLiteral("http://old-panel.test"), QStringLiteral("old"),
                             QStringLiteral("pw"));
    const auto credentials = [&](std::optional<QString> url) {
        return UserCredentials(UserCredentials::Fields{.m3uUrl = std::move(url), .xtreamCodes = stored});
    };
    // An address that converts gives its own panel, one that does not (a playlist file, an
    // empty text) gives none: the stored codes may be of an earlier playlist.
    const auto converted = XtreamSeriesImporterService::panelOf(
        credentials(QStringLiteral("http://new-panel.test/get.php?username=u&password=p&type=m3u_plus")));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->username(), QStringLiteral("u"));
    EXPECT_EQ(
        XtreamSeriesImporterService::panelOf(credentials(QStringLiteral("http://cdn.test/lists/all.m3u"))),
        std::nullopt);
    EXPECT_EQ(XtreamSeriesImporterService::panelOf(credentials(QString())), std::nullopt);
    EXPECT_EQ(XtreamSeriesImporterService::panelOf(credentials(std::nullopt)), stored);
}

}  // namespace
