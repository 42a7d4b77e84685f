/*
 * Checks a generated catalogue of live channels, movies and series, from its single items to the
 * files written from it. The tests build it from an item count and a seed, look items up by index
 * or id, and read it back through the playlist and JSON sources as a client would. The sources
 * take it as a shared pointer to a const object, and one fixed set of addresses serves the whole
 * file, so the entries can be matched against known hosts and path parts. Nothing is carried from
 * one test to the next, and the written files live in a temporary directory.
 */
#include "iptv/catalogue.h"
#include "iptv/catalogue_writer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuvelo::devstack;

namespace {

const CatalogueAddresses kAddresses{"http://panel.test:8080", "http://img.test/tmdb", "u", "p"};

// Builds a new catalogue on each call, so comparing two results compares two separate generations
// and not one object with itself.
QByteArray m3u(qint64 items, quint64 seed)
{
    auto source = makeM3uSource(std::make_shared<const Catalogue>(items, seed), kAddresses);
    return readAll(*source);
}

// One playlist entry: the whole #EXTINF line, the display name taken from its end, and the stream
// address from the line below it.
struct Entry {
    QString header;
    QString name;
    QString url;
};

QList<Entry> entries(const QByteArray& playlist)
{
    QList<Entry> out;
    const QStringList lines = QString::fromUtf8(playlist).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2)
        out.append({lines[i], lines[i].section(u',', -1), lines[i + 1]});
    return out;
}

} // namespace

TEST(Catalogue, SameSeedSameCatalogueOtherSeedAnother)
{
    // The whole output is compared byte by byte, so a change in the order of entries would show as
    // well as one in their content.
    EXPECT_EQ(m3u(2000, 5), m3u(2000, 5));
    EXPECT_NE(m3u(2000, 5), m3u(2000, 6));
    // Items are computed from their index alone, so a prefix does not depend on the size.
    EXPECT_EQ(Catalogue(100, 9).live(3).name, Catalogue(100000, 9).live(3).name);
}

TEST(Catalogue, KindsAddUpAndEveryIdResolvesToItsItem)
{
    // The sizes begin at zero and are partly very small, so that kinds with no items at all are
    // covered too.
    for (qint64 items : {0, 1, 7, 600, 20000}) {
        SCOPED_TRACE(items);
        const Catalogue c(items, 1);
        EXPECT_EQ(c.liveCount() + c.movieCount() + c.episodeCount(), items);
        // A running total of the episodes seen so far. Each series must begin exactly where the
        // one before it ended: after series of 3 and 5 episodes the next begins at 8.
        qint64 episodes = 0;
        for (qint64 k = 0; k < c.seriesCount(); ++k) {
            const SeriesItem s = c.series(k);
            // Stops here on an empty series, because the index of its last episode below would be
            // -1.
            ASSERT_GT(s.episodeCount, 0);
            EXPECT_EQ(s.firstEpisode, episodes);
            episodes += s.episodeCount;
            // The last episode is the one that an error of one would move into the next series.
            const EpisodeItem last = c.episode(s, s.episodeCount - 1);
            const auto found = c.findEpisode(last.episodeId);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->title, last.title);
            EXPECT_EQ(found->seriesId, s.seriesId);
            EXPECT_EQ(c.findSeries(s.seriesId)->name, s.name);
        }
        // Together with the check on each start, this shows that the series cover the episodes
        // without a gap or an overlap.
        EXPECT_EQ(episodes, c.episodeCount());
        // Ids outside each kind's range resolve to nothing, including the neighbours' ids.
        EXPECT_FALSE(c.findLive(0));
        // Live ids run from 1 to the live count and movie ids go on from there. With 5 live items
        // and 3 movies, the movies have 6 to 8, so 5 and 9 find no movie. Episode ids start at
        // their own base, so the base plus the count is the first one past the end.
        EXPECT_FALSE(c.findLive(c.liveCount() + 1));
        EXPECT_FALSE(c.findMovie(c.liveCount()));
        EXPECT_FALSE(c.findMovie(c.liveCount() + c.movieCount() + 1));
        EXPECT_FALSE(c.findSeries(c.seriesCount() + 1));
        EXPECT_FALSE(c.findEpisode(Catalogue::kEpisodeIdBase + c.episodeCount()));
        // Without movies there is no item 0 to compare with.
        if (c.movieCount() > 0) {
            EXPECT_EQ(c.findMovie(c.liveCount() + 1)->title, c.movie(0).title);
        }
    }
}

TEST(Catalogue, PlaylistEntriesLookLikeARealProvidersAndPointAtTheStandIns)
{
    const QList<Entry> list = entries(m3u(3000, 3));
    ASSERT_EQ(list.size(), 3000);
    // The kind of an entry is read from its address, and these name patterns are then applied by
    // kind: a country code for live, a closing year for movies, season and episode for series.
    static const QRegularExpression live(QStringLiteral("^[A-Z]{2}: \\S"));
    static const QRegularExpression movie(QStringLiteral(" \\((19|20)\\d\\d\\)$"));
    static const QRegularExpression episode(QStringLiteral(" S\\d\\d E\\d\\d$"));
    static const QRegularExpression group(QStringLiteral("group-title=\"([^\"]+)\""));
    // The host and the two path parts after the kind come from the fixed addresses, and the first
    // capture gives the kind.
    static const QRegularExpression url(
        QStringLiteral("^http://panel\\.test:8080/(live|movie|series)/u/p/\\d+\\.(ts|mp4|mkv)$"));
    QSet<QString> countries;
    for (const Entry& e : list) {
        SCOPED_TRACE(e.header.toStdString());
        ASSERT_TRUE(e.header.startsWith(QLatin1String("#EXTINF:-1 ")));
        // An ASSERT, because the capture taken from this match decides which checks follow.
        ASSERT_TRUE(url.match(e.url).hasMatch()) << e.url.toStdString();
        EXPECT_TRUE(e.header.contains(QLatin1String("tvg-logo=\"http://img.test/tmdb/t/p/w")));
        const QString kind = url.match(e.url).captured(1);
        const QString groupTitle = group.match(e.header).captured(1);
        EXPECT_TRUE(groupTitle.contains(QLatin1String(" | ")));
        if (kind == QLatin1String("live")) {
            EXPECT_TRUE(live.match(e.name).hasMatch());
            EXPECT_EQ(groupTitle.left(2), e.name.left(2)); // "UK | News" for "UK: ..."
            countries.insert(e.name.left(2));
        } else if (kind == QLatin1String("movie")) {
            EXPECT_TRUE(movie.match(e.name).hasMatch());
        } else {
            EXPECT_TRUE(episode.match(e.name).hasMatch());
            EXPECT_TRUE(groupTitle.startsWith(QLatin1String("Series | ")));
        }
        // Clients read these words in a group as "series": only series groups may carry them.
        if (kind != QLatin1String("series")) {
            // Lowered first, so that "TV" is found as well as "tv".
            const QString lower = groupTitle.toLower();
            EXPECT_FALSE(lower.contains(QLatin1String("tv")) || lower.contains(QLatin1String("series")) ||
                         lower.contains(QLatin1String("shows")));
        }
    }
    // The set keeps each code once, so this counts different countries and not live entries.
    EXPECT_GE(countries.size(), 12);
}

TEST(Catalogue, EmptyAndTinyCataloguesStillGiveValidFiles)
{
    for (qint64 items : {0, 1}) {
        SCOPED_TRACE(items);
        const auto c = std::make_shared<const Catalogue>(items, 1);
        EXPECT_EQ(m3u(items, 1).startsWith("#EXTM3U\n"), true);
        for (XtreamList list : {XtreamList::LiveStreams, XtreamList::VodStreams, XtreamList::Series}) {
            // A kind with no items must still give a complete JSON array, so an empty list has to
            // be written with its brackets.
            auto source = makeXtreamListSource(c, list, kAddresses);
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(readAll(*source), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError);
            EXPECT_TRUE(doc.isArray());
        }
    }
}

// The final call asks for a directory below playlist.m3u. That path is a regular file by then, so
// the directory cannot be made, and the writer must return an error.
TEST(Catalogue, WriterProducesThePlaylistAndEveryPlayerApiList)
{
    QTemporaryDir dir;
    const auto c = std::make_shared<const Catalogue>(5000, 11);
    // An empty result means success. The "out" directory does not exist yet, so the writer has to
    // create it.
    ASSERT_EQ(writeCatalogueFiles(c, kAddresses, dir.filePath(QStringLiteral("out"))), std::nullopt);
    const QDir out(dir.filePath(QStringLiteral("out")));
    QFile playlist(out.filePath(QStringLiteral("playlist.m3u")));
    ASSERT_TRUE(playlist.open(QIODevice::ReadOnly));
    EXPECT_EQ(entries(playlist.readAll()).size(), 5000);

    // The stream and series lists must have as many rows as the catalogue has items of that kind.
    // The category lists come from static functions and do not depend on the item count.
    const std::pair<const char*, qint64> lists[] = {
        {"live_streams.json", c->liveCount()},
        {"vod_streams.json", c->movieCount()},
        {"series.json", c->seriesCount()},
        {"live_categories.json", Catalogue::liveCategories().size()},
        {"vod_categories.json", Catalogue::movieCategories().size()},
        {"series_categories.json", Catalogue::seriesCategories().size()},
    };
    for (const auto& [name, rows] : lists) {
        SCOPED_TRACE(name);
        QFile file(out.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).array().size(), rows);
    }
    // One series is enough to see the shape: "episodes" must be an object, not an array.
    QFile info(out.filePath(QStringLiteral("series_info_1.json")));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(info.readAll()).object().value(QLatin1String("episodes")).isObject());

    // A path that cannot be a directory is reported, not ignored.
    EXPECT_NE(writeCatalogueFiles(c, kAddresses, out.filePath(QStringLiteral("playlist.m3u/x"))),
              std::nullopt);
}
