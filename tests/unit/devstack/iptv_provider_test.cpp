/*
 * Drives the IPTV provider over HTTP on a loopback port and compares its answers with a catalogue
 * the tests build themselves, so expected ids and counts are mostly computed from it. A fixture
 * writes small clips to a temporary directory and registers the provider with one account per
 * scenario; a test picks a behaviour by the credentials it sends. A derived fixture swaps the live
 * clip for a hand-built transport stream, which a packet writer and a matching reader use to check
 * timestamps across loops. The last two tests need no server: they run the catalogue tool and read
 * account settings.
 */
#include "support/http_fetch.h"

#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace zuvelo::devstack;

namespace {

// The provider on a loopback port, with stand-in clips whose bytes name their file.
class IptvProviderTest : public ::testing::Test {
protected:
    // The provider is registered last, since its options hold the clip directory and the server's
    // base URL. Each QFile leaves scope at the end of its round, which flushes and closes it
    // before a request can read it. A body tells which file was served: live.ts holds the twelve
    // bytes clip:live.ts.
    void SetUp() override
    {
        for (const char* clip : {"live.ts", "movie.mp4", "movie.mkv", "series.mp4", "series.mkv"}) {
            QFile file(QDir(m_media.path()).filePath(QString::fromLatin1(clip)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("clip:") + clip);
        }
        IptvProviderOptions options;
        options.mediaDir = m_media.path();
        // Playlist entries are built on this address, so it must be the test server's own for
        // their URLs to lead back here.
        options.publicBaseUrl = m_server.base();
        options.imageBaseUrl = QStringLiteral("http://img.test/tmdb");
        options.accounts = {{"demo", "demo123", IptvScenario::Small},
                            {"big", "big1", IptvScenario::Large},
                            {"m3u", "m3u1", IptvScenario::M3uOnly},
                            {"slow", "slow1", IptvScenario::Slow},
                            {"broken", "broken1", IptvScenario::Broken}};
        // Must equal the size m_small is built with, because the tests take ids and row counts
        // from that catalogue and expect the provider to hold the same items. The same goes for
        // 30000 and the catalogue in the large account's test.
        options.smallItems = 600;
        options.largeItems = 30000;
        // The slow account gets 1024 bytes per 2 ms, so a body of 10240 bytes takes about 20 ms:
        // enough to arrive in pieces, short enough for a unit test.
        options.trickleBytes = 1024;
        options.trickleIntervalMs = 2;
        registerIptvProvider(m_server.server, options);
    }

    // The values enter the URL without percent-encoding, so they have to be URL-ready. `extra`
    // must bring its own leading ampersand; left out, the request has no action and gets the
    // account reply. One arg call with four values fills the places in a single pass, so a percent
    // sign in a value is not taken for a place.
    Fetched api(const QString& user, const QString& password, const QString& extra = {})
    {
        return fetch(QStringLiteral("%1/player_api.php?username=%2&password=%3%4")
                         .arg(m_server.base(), user, password, extra));
    }
    // Text that is no JSON gives a null document, whose object and array are empty, so a bad reply
    // shows up as a failed expectation and not as a crash.
    static QJsonDocument json(const Fetched& f) { return QJsonDocument::fromJson(f.body); }

    // Members are destroyed in reverse order, so the server is gone before the directory with its
    // clips is deleted.
    QTemporaryDir m_media;
    LocalHttpServer m_server;
    const Catalogue m_small{600, 42};
};

TEST_F(IptvProviderTest, AccountReplyAndTheRefusalOfWrongCredentials)
{
    const QJsonObject ok = json(api("demo", "demo123")).object();
    EXPECT_EQ(ok[u"user_info"][u"auth"].toInt(), 1);
    EXPECT_EQ(ok[u"user_info"][u"status"].toString(), QStringLiteral("Active"));
    // The port travels as a string; toString on a JSON number would give an empty one and fail
    // here.
    EXPECT_EQ(ok[u"server_info"][u"port"].toString(), QString::number(m_server.port));

    for (const auto& [user, password] : {std::pair{"demo", "wrong"}, {"nobody", "demo123"}, {"", ""}}) {
        SCOPED_TRACE(user);
        // A refusal is told in the body, not by the HTTP status. The default of -1 keeps a reply
        // without the field from passing for one, as a plain toInt would give 0 for it.
        const Fetched refused = api(user, password, QStringLiteral("&action=get_live_streams"));
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(json(refused).object()[u"user_info"][u"auth"].toInt(-1), 0);
    }
}

// The keys and JSON types a client maps rows with; "text" fields must be strings when present.
TEST_F(IptvProviderTest, ListsCarryEveryRowWithTheFieldsClientsRead)
{
    struct Case {
        const char* action;
        qint64 rows;
        QStringList textKeys;
        // Empty for the category lists, whose rows are then not checked for unique ids.
        QString idKey;
    };
    const Case cases[] = {
        {"get_live_streams",
         m_small.liveCount(),
         {"name", "stream_icon", "category_name", "stream_type"},
         "stream_id"},
        {"get_vod_streams",
         m_small.movieCount(),
         {"name", "stream_icon", "category_name", "container_extension", "plot", "cast", "director", "genre"},
         "stream_id"},
        {"get_series",
         m_small.seriesCount(),
         {"name", "cover", "category_name", "plot", "genre"},
         "series_id"},
        {"get_live_categories", Catalogue::liveCategories().size(), {"category_id", "category_name"}, {}},
        {"get_vod_categories", Catalogue::movieCategories().size(), {"category_id", "category_name"}, {}},
        {"get_series_categories", Catalogue::seriesCategories().size(), {"category_id", "category_name"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QJsonArray rows = json(api("demo", "demo123", QStringLiteral("&action=") + c.action)).array();
        ASSERT_EQ(rows.size(), c.rows);
        QSet<QString> ids;
        for (const QJsonValue& row : rows) {
            // A missing key reads as an undefined value, which is no string, so absence fails just
            // as null does.
            for (const QString& key : c.textKeys)
                ASSERT_TRUE(row[key].isString()) << key.toStdString();
            if (!c.idKey.isEmpty()) {
                const QJsonValue id = row[c.idKey];
                ASSERT_TRUE(id.isDouble() || id.isString());
                // Numbers and strings are brought to one text form, so 7 and "7" count as the same
                // id. A repeated id leaves the set smaller than the row count.
                ids.insert(id.isDouble() ? QString::number(id.toInteger()) : id.toString());
            }
        }
        if (!c.idKey.isEmpty()) {
            EXPECT_EQ(ids.size(), c.rows);  // ids are unique whatever JSON type carries them
        }
    }
    // Movie names carry their year, as the release date does.
    const QJsonObject movie =
        json(api("demo", "demo123", QStringLiteral("&action=get_vod_streams"))).array()[0].toObject();
    EXPECT_TRUE(movie[u"name"].toString().endsWith(u')'));
}

TEST_F(IptvProviderTest, CategoryFilterKeepsOnlyThatCategory)
{
    // Taken from an existing channel, so at least one row must match and an empty list is a
    // failure; the loop below would accept it in silence.
    const int category = m_small.live(0).categoryId;
    const QJsonArray rows =
        json(api("demo", "demo123", QStringLiteral("&action=get_live_streams&category_id=%1").arg(category)))
            .array();
    ASSERT_FALSE(rows.isEmpty());
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row[u"category_id"].toString(), QString::number(category));
}

TEST_F(IptvProviderTest, SeriesInfoListsSeasonsAndPlayableEpisodes)
{
    const SeriesItem series = m_small.series(0);
    const QJsonObject info =
        json(api("demo", "demo123",
                 QStringLiteral("&action=get_series_info&series_id=%1").arg(series.seriesId)))
            .object();
    EXPECT_EQ(info[u"info"][u"name"].toString(), QString::fromUtf8(series.name));
    const QJsonObject episodes = info[u"episodes"].toObject();
    // Episodes are an object keyed by season number. An array in its place would turn into an
    // empty object, and its size would then differ from that of the listed seasons.
    ASSERT_EQ(episodes.size(), info[u"seasons"].toArray().size());
    qsizetype count = 0;
    for (const QString& season : episodes.keys()) {
        for (const QJsonValue& e : episodes[season].toArray()) {
            ++count;
            EXPECT_EQ(QString::number(e[u"season"].toInt()), season);
            EXPECT_TRUE(e[u"info"].isObject());
            // The URL is put together as a client does it, from the episode's own id and
            // extension, so a row the stream route cannot serve fails here.
            const Fetched stream =
                fetch(QStringLiteral("%1/series/demo/demo123/%2.%3")
                          .arg(m_server.base(), e[u"id"].toString(), e[u"container_extension"].toString()));
            EXPECT_EQ(stream.status, 200);
        }
    }
    // Catches seasons that come back short or empty, which the loops above would pass over.
    EXPECT_EQ(count, series.episodeCount);
    // Panels answer an empty array for an id they do not know.
    EXPECT_TRUE(
        json(api("demo", "demo123", QStringLiteral("&action=get_series_info&series_id=999999"))).isArray());
}

TEST_F(IptvProviderTest, PlaylistsByAccountAndAsPlainFiles)
{
    const Fetched m3u =
        fetch(m_server.base() + QStringLiteral("/get.php?username=demo&password=demo123&type=m3u_plus"));
    ASSERT_EQ(m3u.status, 200);
    ASSERT_TRUE(m3u.body.startsWith("#EXTM3U\n"));
    EXPECT_EQ(m3u.body.count("#EXTINF:"), 600);
    EXPECT_TRUE(m3u.body.contains(m_server.base().toUtf8() + "/live/demo/demo123/1.ts\n"));

    const Fetched hls =
        fetch(m_server.base() +
              QStringLiteral("/get.php?username=demo&password=demo123&type=m3u_plus&output=m3u8"));
    // The output parameter changes the ending of live URLs: channel 1 is listed as 1.ts without it
    // and as 1.m3u8 with it.
    EXPECT_TRUE(hls.body.contains("/live/demo/demo123/1.m3u8\n"));

    // Equal byte for byte, so the stream URLs in the plain file carry the demo account's
    // credentials.
    EXPECT_EQ(fetch(m_server.base() + QStringLiteral("/playlists/small.m3u")).body, m3u.body);
    EXPECT_EQ(fetch(m_server.base() + QStringLiteral("/playlists/nothing.m3u")).status, 404);
    // Playlists refuse with a 401, unlike the player API, which answers 200 and auth 0.
    EXPECT_EQ(
        fetch(m_server.base() + QStringLiteral("/get.php?username=demo&password=nope&type=m3u_plus")).status,
        401);
}

TEST_F(IptvProviderTest, StreamsCheckCredentialsIdsAndKinds)
{
    const QString b = m_server.base();
    // Channels and movies share one run of ids: with n channels, 1 to n are live and n + 1 is the
    // first movie. Episodes count from a base of their own, so base + episodeCount is the first id
    // past the last episode, used below for a 404.
    const qint64 movie = m_small.liveCount() + 1;
    const qint64 episode = Catalogue::kEpisodeIdBase;
    struct Case {
        QString path;
        int status;
        // Left empty for refusals: any body starts with an empty one, so those rows check the
        // status alone.
        QByteArray body;  // expected body start
    };
    const Case cases[] = {
        {QStringLiteral("/live/demo/demo123/1.ts"), 200, "clip:live.ts"},
        {QStringLiteral("/live/demo/demo123/1.m3u8"), 200, "#EXTM3U"},
        {QStringLiteral("/movie/demo/demo123/%1.mkv").arg(movie), 200, "clip:movie.mkv"},
        {QStringLiteral("/movie/demo/demo123/%1.mp4").arg(movie), 200, "clip:movie.mp4"},
        {QStringLiteral("/series/demo/demo123/%1.mp4").arg(episode), 200, "clip:series.mp4"},
        {QStringLiteral("/series/demo/demo123/1.mp4"), 200, "clip:series.mp4"},  // a series row's own URL
        {QStringLiteral("/live/demo/wrong/1.ts"), 401, {}},
        {QStringLiteral("/movie/someone/demo123/%1.mp4").arg(movie), 401, {}},
        {QStringLiteral("/live/demo/demo123/%1.ts").arg(movie), 404, {}},  // a movie id is no channel
        {QStringLiteral("/movie/demo/demo123/1.mp4"), 404, {}},
        {QStringLiteral("/live/demo/demo123/1.mp4"), 404, {}},
        {QStringLiteral("/movie/demo/demo123/%1.exe").arg(movie), 404, {}},
        {QStringLiteral("/series/demo/demo123/%1.mkv").arg(episode + m_small.episodeCount()), 404, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A live channel never ends: what arrived within a moment tells.
        const Fetched f = fetch(b + c.path, {}, c.path.startsWith(QLatin1String("/live/")) ? 300 : 20000);
        EXPECT_EQ(f.status, c.status);
        EXPECT_TRUE(f.body.startsWith(c.body));
    }
}

TEST_F(IptvProviderTest, ByteRangesAndMissingClips)
{
    const QString url =
        m_server.base() + QStringLiteral("/movie/demo/demo123/%1.mkv").arg(m_small.liveCount() + 1);
    // The clip is the 14 bytes clip:movie.mkv, counted from 0: 5-7 is mov, 4- starts at the colon,
    // -3 takes the last three bytes and 50- begins past the end.
    const Fetched part = fetch(url, {{"Range", "bytes=5-7"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, QByteArray("mov"));
    EXPECT_EQ(part.headers.value("content-range"), QByteArray("bytes 5-7/14"));
    EXPECT_EQ(fetch(url, {{"Range", "bytes=4-"}}).body, QByteArray(":movie.mkv"));
    EXPECT_EQ(fetch(url, {{"Range", "bytes=50-"}}).status, 416);
    EXPECT_EQ(fetch(url, {{"Range", "bytes=-3"}}).body, QByteArray("mkv"));

    // Playlists are files too: a resumed download gets its part, one past the end 416.
    const QString playlist = m_server.base() + QStringLiteral("/playlists/small.m3u");
    const QByteArray whole = fetch(playlist).body;
    // Both ends of a range are included, so 0-6 is the seven bytes of the playlist's first tag.
    const Fetched head = fetch(playlist, {{"Range", "bytes=0-6"}});
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.body, QByteArray("#EXTM3U"));
    EXPECT_EQ(head.headers.value("content-range"), "bytes 0-6/" + QByteArray::number(whole.size()));
    // The last byte sits at size - 1, so the size itself is the smallest start that is out of
    // range.
    const Fetched past = fetch(playlist, {{"Range", "bytes=" + QByteArray::number(whole.size()) + "-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers.value("content-range"), "bytes */" + QByteArray::number(whole.size()));

    // The id and container stay valid with the clip gone, so the answer is a 503 that names the
    // script to run, not the 404 of an unknown stream. Each test has its own fixture and
    // directory, so no other test misses the file.
    QFile::remove(QDir(m_media.path()).filePath(QStringLiteral("movie.mp4")));
    const Fetched missing =
        fetch(m_server.base() + QStringLiteral("/movie/demo/demo123/%1.mp4").arg(m_small.liveCount() + 1));
    EXPECT_EQ(missing.status, 503);
    EXPECT_TRUE(missing.body.contains("make-media"));
}

// A transport stream packet of one PID: a PES start with its PTS, or filler; the first packet of
// the video PID carries a PCR as encoders put it.
QByteArray tsPacket(int pid, int continuity, std::optional<qint64> pts, std::optional<qint64> pcr = {})
{
    // Starts as all 0xFF, so whatever is not overwritten below serves as filler and the packet
    // keeps its fixed 188 bytes.
    QByteArray packet(188, char(0xFF));
    packet[0] = char(0x47);
    // 0x40 marks the start of a payload unit and is set just for packets with a PTS; the reader
    // relies on it. PID 256 splits into 1 here and 0 in the next byte.
    packet[1] = char((pts ? 0x40 : 0) | (pid >> 8));
    packet[2] = char(pid & 0xFF);
    // 0x30 announces an adaptation field followed by a payload, 0x10 a payload alone.
    packet[3] = char((pcr ? 0x30 : 0x10) | continuity);
    int at = 4;
    if (pcr) {
        // The length byte counts what follows it: a flag byte, where 0x10 says a PCR is present,
        // and six PCR bytes. The payload therefore begins at 4 + 1 + 7 = 12.
        packet[4] = 7;
        packet[5] = 0x10;
        // The 33-bit base fills four bytes and the top bit of the fifth; 0x7E sets the reserved
        // bits and the extension stays 0. For 126000 the bytes are 0, 0, 246, 24, 0x7E, 0, which
        // read back as 246 * 512 + 24 * 2 = 126000.
        const qint64 base = *pcr;
        const char field[] = {char(base >> 25),
                              char(base >> 17),
                              char(base >> 9),
                              char(base >> 1),
                              char(((base & 1) << 7) | 0x7E),
                              0};
        packet.replace(6, 6, field, 6);
        at = 12;
    }
    if (pts) {
        // Nine bytes of PES header, the last giving the 5 bytes to come, then the PTS in groups of
        // 3, 15 and 15 bits, each closed by a marker bit of 1. For 126000 the five bytes are 0x21,
        // 0, 7, 216, 97; without the markers they give 6 * 16384 + 216 * 128 + 48 = 126000.
        const qint64 t = *pts;
        const char pes[] = {0,
                            0,
                            1,
                            char(0xE0),
                            0,
                            0,
                            char(0x80),
                            char(0x80),
                            5,
                            char(0x21 | ((t >> 29) & 0x0E)),
                            char(t >> 22),
                            char(((t >> 14) & 0xFE) | 1),
                            char(t >> 7),
                            char(((t << 1) & 0xFE) | 1)};
        packet.replace(at, sizeof pes, pes, sizeof pes);
    }
    return packet;
}

// A timestamp the packet does not carry stays empty, and an empty optional never equals a number,
// so a lost timestamp fails the comparison.
struct TsPacketInfo {
    int continuity;
    std::optional<qint64> pts;
    std::optional<qint64> pcr;
};

// The inverse of tsPacket. `at` is the byte offset of a packet's start, and the whole packet must
// lie within `data`.
TsPacketInfo readTsPacket(const QByteArray& data, qsizetype at)
{
    // Goes through quint8 because a plain char from 0x80 up may be negative and would set the
    // upper bits. The 64-bit result keeps 33-bit timestamps whole when shifted by 25 or 29.
    const auto byte = [&](qsizetype i) { return qint64(quint8(data[at + i])); };
    TsPacketInfo info{int(byte(3) & 0x0F), {}, {}};
    qsizetype payload = 4;
    if (byte(3) & 0x20) {
        if (byte(5) & 0x10)
            info.pcr = (byte(6) << 25) | (byte(7) << 17) | (byte(8) << 9) | (byte(9) << 1) | (byte(10) >> 7);
        // Skips the length byte and the bytes it counts: 4 becomes 12 for a field of 7.
        payload += 1 + byte(4);
    }
    // Start flag and start code together tell a PES header, whose PTS begins nine bytes in. Filler
    // lacks the flag and so gets no PTS.
    if ((byte(1) & 0x40) && byte(payload) == 0 && byte(payload + 2) == 1) {
        const qsizetype p = payload + 9;
        info.pts = ((byte(p) & 0x0E) << 29) | (byte(p + 1) << 22) | ((byte(p + 2) & 0xFE) << 14) |
                   (byte(p + 3) << 7) | (byte(p + 4) >> 1);
    }
    return info;
}

// A live channel's clip: two frames a tenth of a second apart (so one pass lasts 0.2 s) and a
// packet of filler, timestamps starting where encoders start them.
class LiveChannelTest : public IptvProviderTest {
protected:
    static constexpr qint64 kStart = 126000;
    static constexpr qint64 kPeriod = 18000;  // 0.2 s in 90 kHz ticks

    // The base class writes its own live.ts, so it has to run first; opening the file for writing
    // then empties it. The provider is registered before this clip exists, so the tests count on
    // the clip being read later.
    void SetUp() override
    {
        IptvProviderTest::SetUp();
        QFile file(QDir(m_media.path()).filePath(QStringLiteral("live.ts")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Frames at 126000 and 135000; the same gap of 9000 after the second makes the period
        // 18000. Three packets do not divide the counter's 16 values: the second pass has to begin
        // at 3, so a clip repeated unchanged would fail.
        m_clip = tsPacket(256, 0, kStart, kStart) + tsPacket(256, 1, {}) + tsPacket(256, 2, kStart + 9000);
        file.write(m_clip);
    }

    // The timestamps of a body of repetitions must run on, pass after pass, with no break in the
    // continuity counter: what a player needs to play past the clip's end.
    void expectSeamless(const QByteArray& body, qint64 firstPass)
    {
        ASSERT_EQ(body.size() % 188, 0);
        for (qsizetype at = 0; at < body.size(); at += 188) {
            // `packet` counts within the body, while pass and continuity count from the channel's
            // start, so a body may begin at any pass. For pass 7 the first packet has continuity
            // 21 % 16 = 5 and timestamps 126000 + 7 * 18000 = 252000.
            const qsizetype packet = at / 188;
            const qint64 pass = firstPass + packet / 3;
            const TsPacketInfo info = readTsPacket(body, at);
            SCOPED_TRACE(packet);
            EXPECT_EQ(info.continuity, (firstPass * 3 + packet) % 16);
            if (packet % 3 == 0) {
                EXPECT_EQ(info.pts, kStart + pass * kPeriod);
                EXPECT_EQ(info.pcr, kStart + pass * kPeriod);
            } else if (packet % 3 == 2) {
                EXPECT_EQ(info.pts, kStart + 9000 + pass * kPeriod);
            }
        }
    }

    QByteArray m_clip;
};

TEST_F(LiveChannelTest, TransportStreamLoopsInRealTimeWithoutEnd)
{
    // The bound of 1000 ms cuts the endless reply; `finished` being false then shows that the
    // server had not ended it.
    const Fetched live = fetch(m_server.base() + QStringLiteral("/live/demo/demo123/1.ts"), {}, 1000);
    EXPECT_EQ(live.status, 200);
    EXPECT_EQ(live.headers.value("content-type"), QByteArray("video/mp2t"));
    EXPECT_FALSE(live.finished);
    // A second's burst (five passes) and then real time: for a second, five passes more.
    const qint64 passes = live.body.size() / m_clip.size();
    // Three passes of slack either way: a slow machine receives fewer, a late cut lets more in.
    EXPECT_GE(passes, 5 + 2);
    EXPECT_LE(passes, 5 + 5 + 3);
    // The cut can fall inside a packet, so the body is trimmed to whole packets before the check.
    expectSeamless(live.body.first(live.body.size() / 188 * 188), 0);
}

TEST_F(LiveChannelTest, HlsPlaylistSlidesWithTheClockAndServesItsSegments)
{
    const QString base = m_server.base() + QStringLiteral("/live/demo/demo123/");
    static const QRegularExpression sequence(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:(\\d+)\n"));
    const Fetched first = fetch(base + QStringLiteral("3.m3u8"));
    EXPECT_EQ(first.status, 200);
    EXPECT_FALSE(first.body.contains("#EXT-X-ENDLIST"));
    EXPECT_EQ(first.body.count("#EXTINF:0.200,\n"), 5);
    const qint64 before = sequence.match(QString::fromLatin1(first.body)).captured(1).toLongLong();
    EXPECT_TRUE(first.body.contains(QStringLiteral("\n3/%1.ts\n").arg(before).toLatin1()));

    // 450 ms is more than two segments of 200 ms, so the window must move by at least 2. Nothing
    // is requested meanwhile: the clock alone moves it.
    QThread::msleep(450);
    const Fetched later = fetch(base + QStringLiteral("3.m3u8"));
    const qint64 after = sequence.match(QString::fromLatin1(later.body)).captured(1).toLongLong();
    EXPECT_GE(after, before + 2);
    // The sequence number is that of the oldest of the five listed segments, so the last one is 4
    // higher.
    const qint64 newest = after + 4;
    EXPECT_TRUE(later.body.endsWith(QStringLiteral("\n3/%1.ts\n").arg(newest).toLatin1()));

    const Fetched segment = fetch(base + QStringLiteral("3/%1.ts").arg(newest));
    EXPECT_EQ(segment.status, 200);
    // A segment's number is also its pass number, so its timestamps follow from the URL alone.
    expectSeamless(segment.body, newest);
    // 50 segments lie 10 s ahead, well beyond the time between the playlist and this request.
    EXPECT_EQ(fetch(base + QStringLiteral("3/%1.ts").arg(newest + 50)).status, 404);  // not yet published
    EXPECT_EQ(fetch(base + QStringLiteral("%1/1.ts").arg(m_small.liveCount() + 1)).status,
              404);  // no channel
    EXPECT_EQ(fetch(m_server.base() + QStringLiteral("/live/demo/wrong/3/1.ts")).status, 401);
}

TEST_F(IptvProviderTest, M3uOnlyAccountHasPlaylistsButNoPlayerApi)
{
    // A 404 and not a reply with auth 0: to this account the player API does not exist, with an
    // action or without, although the credentials are right.
    EXPECT_EQ(api("m3u", "m3u1", QStringLiteral("&action=get_live_streams")).status, 404);
    EXPECT_EQ(api("m3u", "m3u1").status, 404);
    const Fetched m3u =
        fetch(m_server.base() + QStringLiteral("/get.php?username=m3u&password=m3u1&type=m3u_plus"));
    EXPECT_EQ(m3u.status, 200);
    EXPECT_EQ(m3u.body.count("#EXTINF:"), 600);
}

TEST_F(IptvProviderTest, SlowAccountTricklesTheSameBytes)
{
    const QString action = QStringLiteral("&action=get_vod_streams");
    const Fetched fast = api("demo", "demo123", action);
    const Fetched slow = api("slow", "slow1", action);
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.body, fast.body);  // the lists carry no credentials: byte for byte the same
    // 1 kB per 2 ms tick cannot arrive sooner than this, however fast the machine.
    EXPECT_GE(slow.elapsedMs, slow.body.size() / 1024 * 2);
    // More than one arrival shows that the body was spread out and not just delayed.
    EXPECT_GT(slow.pieces, 1);
}

TEST_F(IptvProviderTest, BrokenAccountAnswersAsFaultyPanelsDo)
{
    // A list that strict JSON rejects, with the usual repairable faults.
    const Fetched garbage = api("broken", "broken1", QStringLiteral("&action=get_live_streams"));
    QJsonParseError error{};
    QJsonDocument::fromJson(garbage.body, &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
    // The colon between key and value is missing, one of the faults a lenient parser has to mend.
    EXPECT_TRUE(garbage.body.contains(R"("stream_type""live")"));

    // A body that announces more than it sends.
    const Fetched truncated = api("broken", "broken1", QStringLiteral("&action=get_vod_streams"));
    EXPECT_EQ(truncated.status, 200);
    // The status is 200 and some bytes do arrive, so the gap between header and body is what gives
    // the fault away.
    EXPECT_GT(truncated.headers.value("content-length").toLongLong(), truncated.body.size());
    EXPECT_GT(truncated.body.size(), 0);
    const Fetched playlist =
        fetch(m_server.base() + QStringLiteral("/get.php?username=broken&password=broken1&type=m3u_plus"));
    EXPECT_GT(playlist.headers.value("content-length").toLongLong(), playlist.body.size());

    const Fetched html = api("broken", "broken1", QStringLiteral("&action=get_series"));
    EXPECT_EQ(html.status, 200);
    EXPECT_TRUE(html.body.startsWith("<html>"));

    const QJsonObject odd =
        json(api("broken", "broken1", QStringLiteral("&action=get_series_info&series_id=1"))).object();
    // Both are objects in a normal reply; here a client that reads them as objects gets empty
    // ones.
    EXPECT_TRUE(odd[u"episodes"].isArray());
    EXPECT_TRUE(odd[u"info"].isArray());
    // The account itself answers normally, so a client gets as far as the lists.
    EXPECT_EQ(json(api("broken", "broken1")).object()[u"user_info"][u"auth"].toInt(), 1);
}

TEST_F(IptvProviderTest, LargeAccountStreamsItsListsWhole)
{
    const Catalogue large(30000, 42);
    const Fetched live = api("big", "big1", QStringLiteral("&action=get_live_streams"));
    // Chunked encoding states no total size, so it is the row count below that proves the list
    // complete.
    EXPECT_EQ(live.headers.value("transfer-encoding"), QByteArray("chunked"));
    EXPECT_EQ(QJsonDocument::fromJson(live.body).array().size(), large.liveCount());
    const Fetched m3u =
        fetch(m_server.base() + QStringLiteral("/get.php?username=big&password=big1&type=m3u_plus"));
    EXPECT_EQ(m3u.body.count("#EXTINF:"), 30000);
    // The connection stays usable after a streamed body.
    EXPECT_EQ(json(api("big", "big1")).object()[u"user_info"][u"auth"].toInt(), 1);
}

TEST_F(IptvProviderTest, AClientLeavingMidStreamLeavesTheProviderServing)
{
    QNetworkAccessManager network;
    // The trickled playlist: a fast machine could take the large one whole before the first
    // readyRead is handled, and the client would then not leave mid-stream.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
            QUrl(m_server.base() + QStringLiteral("/get.php?username=slow&password=slow1&type=m3u_plus")))));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // The server lives on this thread, so this loop drives both ends. It quits at the first
        // bytes, or after 10 s so that a silent server cannot hang the test.
        loop.exec();
        ASSERT_FALSE(reply->isFinished());
        reply->abort();
        // Lets pending socket events run, so the server can notice the closed connection before
        // the next round.
        QCoreApplication::processEvents();
    }
    // The server drops the streams of the closed sockets while it answers this.
    EXPECT_EQ(json(api("demo", "demo123")).object()[u"user_info"][u"auth"].toInt(), 1);
}

TEST(CatalogueTool, GeneratesFilesAndRefusesBadArguments)
{
    QTemporaryDir dir;
    // Runs the built tool as a process of its own and returns its exit code. CATALOGUE_TOOL must
    // be defined as a string literal, as QStringLiteral takes nothing else.
    const auto run = [](const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(CATALOGUE_TOOL), args);
        tool.waitForFinished(60000);
        return tool.exitCode();
    };
    EXPECT_EQ(run({"generate", "--items", "120", "--seed", "3", "--out", dir.path()}), 0);
    QFile playlist(QDir(dir.path()).filePath(QStringLiteral("playlist.m3u")));
    ASSERT_TRUE(playlist.open(QIODevice::ReadOnly));
    EXPECT_EQ(playlist.readAll().count("#EXTINF:"), 120);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("vod_streams.json"))));

    // Exit code 2 covers bad usage: no command, a count that is no number or is negative, an
    // option without its value, an unknown command.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"generate", "--items", "many", "--out", dir.path()}), 2);
    EXPECT_EQ(run({"generate", "--items", "-5", "--out", dir.path()}), 2);
    EXPECT_EQ(run({"generate", "--out"}), 2);
    EXPECT_EQ(run({"unknown"}), 2);
}

TEST(IptvAccounts, ReadFromTheStackSettings)
{
    const QHash<QString, QString> settings{
        {"XTREAM_USER", "demo"},          {"XTREAM_PASSWORD", "demo123"},
        {"XTREAM_LARGE_USER", "large"},   {"XTREAM_LARGE_PASSWORD", "large123"},
        {"XTREAM_SLOW_USER", "slow"},     {"XTREAM_SLOW_PASSWORD", ""},  // incomplete: left out
        {"XTREAM_BROKEN_USER", "broken"}, {"XTREAM_BROKEN_PASSWORD", "b"},
    };
    // A QHash keeps no order, so the order small, large, broken comes from the function; with the
    // slow account dropped, broken moves up to index 2.
    const QList<IptvAccount> accounts = iptvAccountsFromSettings(settings);
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts[0].user, QStringLiteral("demo"));
    EXPECT_EQ(accounts[0].scenario, IptvScenario::Small);
    EXPECT_EQ(accounts[1].scenario, IptvScenario::Large);
    EXPECT_EQ(accounts[2].scenario, IptvScenario::Broken);
}

}  // namespace
