/*
 * Tests how channel and series lists are turned into JSON, stored under a user id and read back.
 * The codec tests compare the fast readers with the plain record readers on good and bad texts, in
 * the single-array form and in the form of a head plus numbered pieces. The service tests then run
 * saves, loads, pending downloads, commits and clears against a real store in a temporary
 * directory, and plant or inspect raw bytes where a stored form matters. Pieces carry the
 * generation of their save, which ties them to their head.
 */
#include "data/datasources/local/local_cache_service.h"

#include "core/utils/iso_date_time.h"
#include "data/datasources/local/channel_cache_codec.h"
#include "data/datasources/local/channel_cache_piece_decoder.h"
#include "data/datasources/local/local_storage.h"
#include "data/datasources/local/series_cache_codec.h"
#include "data/models/channel_model.h"
#include "platform/storage/box_store.h"
#include "platform/storage/file_secret_store.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <thread>

#include <simdjson.h>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The parse result is dereferenced unchecked, so the text given must be a valid ISO date and time.
QDateTime at(const char* iso)
{
    return *parseIsoDateTime(QString::fromLatin1(iso));
}

// Builds the same channel for the same number, so a test can make the expected value again instead
// of keeping it. The name carries a dash, accented letters and quotes, which puts multi-byte text
// and escapes through the encoders.
Channel richChannel(int i)
{
    ChannelFields f;
    f.id = QStringLiteral("vod_%1").arg(i);
    f.name = QStringLiteral("Film %1 — ünïcode \"quoted\"").arg(i);
    f.url = QStringLiteral("http://panel.test/movie/u/p/%1.mkv").arg(i);
    f.logo = QString();
    f.group = QStringLiteral("Movies");
    f.country = QStringLiteral("UK");
    f.isFavorite = i % 2 == 0;
    f.isPremium = true;
    f.episodeCount = 12;
    f.contentType = ContentType::vod;
    f.releaseYear = QStringLiteral("2021");
    f.tmdbId = 603;
    // 7.25 has an exact binary form, so comparing it for equality after a trip through text is
    // sound.
    f.tmdbRating = 7.25;
    f.tmdbVoteCount = 9000;
    f.castJson = QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
    // An empty list is set rather than the field being left alone, so the round trips also cover a
    // list with nothing in it.
    f.genresJson = QStringList{};
    return Channel(f);
}

TEST(DownloadProgressJson, ReadsDefaultsAndRoundTrips)
{
    // Only three keys are given: a count left out reads as 0 and a missing batch as no value.
    const DownloadProgress read = DownloadProgress::fromJson(
        QJsonDocument::fromJson(
            R"({"expected_live":5,"status":"paused","last_updated":"2026-01-02T03:04:05Z"})")
            .object());
    EXPECT_EQ(read.expectedLive(), 5);
    EXPECT_EQ(read.downloadedVod(), 0);
    // "paused" is not a status the reader knows; it falls back to notStarted instead of throwing.
    EXPECT_EQ(read.status(), DownloadStatus::notStarted);
    EXPECT_EQ(read.lastBatchCompleted(), std::nullopt);

    // The new update time is a required argument, while the other changes are named one by one; a
    // field not named, such as expectedLive, keeps its old value.
    const DownloadProgress changed =
        read.copyWith(at("2026-01-03T00:00:00Z"), {.downloadedLive = 5,
                                                   .status = DownloadStatus::inProgress,
                                                   .lastBatchCompleted = QStringLiteral("live")});
    EXPECT_EQ(changed.expectedLive(), 5);  // kept
    EXPECT_EQ(changed.downloadedLive(), 5);
    EXPECT_EQ(changed.lastUpdated(), at("2026-01-03T00:00:00Z"));
    EXPECT_EQ(DownloadProgress::fromJson(changed.toJson()), changed);
    EXPECT_EQ(changed.toJson().size(), 9);
    EXPECT_TRUE(read.toJson()[u"last_batch_completed"].isNull());
    // The defaults do not reach as far as an empty object: at least one of the keys given in the
    // first text must be there.
    EXPECT_THROW(DownloadProgress::fromJson(QJsonObject{}), JsonReadError);
}

TEST(CacheMetadataJson, RequiresItsTextsAndTellsStaleness)
{
    const CacheMetadata metadata(QStringLiteral("12345"), at("2026-01-01T00:00:00Z"), QStringLiteral("1.0"),
                                 std::nullopt);
    const QJsonObject json = metadata.toJson();
    // The object is const, so a missing key would read as undefined, not null; the check therefore
    // proves that the key is written even when there is no progress.
    EXPECT_TRUE(json[u"download_progress"].isNull());
    EXPECT_EQ(CacheMetadata::fromJson(json).playlistUrlHash(), "12345");
    QJsonObject noVersion = json;
    noVersion.remove(u"version");
    EXPECT_THROW(CacheMetadata::fromJson(noVersion), JsonReadError);

    // The metadata dates from 1 January at midnight. Seven days and 23 hours later it is still
    // fresh, at eight full days it is stale, and a clock that stands before the timestamp does not
    // make it stale.
    struct Case {
        const char* now;
        bool stale;
    } cases[] = {
        {"2026-01-08T23:00:00Z", false}, {"2026-01-09T00:00:00Z", true}, {"2025-12-30T00:00:00Z", false}};
    for (const Case& c : cases) {
        // The time comes from a clock set by hand, built from milliseconds since the epoch, so the
        // result does not depend on the day the test runs.
        ManualClock clock(
            std::chrono::system_clock::time_point(std::chrono::milliseconds(at(c.now).toMSecsSinceEpoch())));
        EXPECT_EQ(metadata.isStale(clock), c.stale) << c.now;
    }
}

TEST(ChannelCacheCodec, ReadsWhatTheRecordReaderReads)
{
    QList<Channel> channels;
    for (int i = 0; i < 20'000; ++i)  // several slices
        channels << richChannel(i);
    // A channel with nothing but defaults goes last, so that unset fields are read back too, and
    // at the end of the list where the index check below reaches it.
    channels << Channel();
    const QList<Channel> back = decodeChannelCache(encodeChannelCache(channels));
    ASSERT_EQ(back.size(), channels.size());
    // Takes the first two items, one from deep inside the list and the default one at the end;
    // comparing the sizes first keeps these indices in range.
    for (qsizetype i : {qsizetype(0), qsizetype(1), qsizetype(12345), channels.size() - 1}) {
        EXPECT_EQ(back[i].fields(), channels[i].fields()) << i;
        EXPECT_EQ(back[i].kind(), Channel::Kind::entity);
    }
    // The same text through the record reader gives the same fields.
    const QByteArray one = ChannelModel::fromEntity(channels[3]).toJsonText();
    // The model writes a single object, so brackets are added to make the one-item array that the
    // cache reader expects.
    EXPECT_EQ(decodeChannelCache("[" + one + "]")[0].fields(),
              ChannelModel::fromJson(QJsonDocument::fromJson(one).object()).fields());

    EXPECT_EQ(decodeChannelCache(R"([{"id":"x"}])")[0].name(), "Unknown Channel");
    // Kind names are matched exactly, as the record reader matches them.
    for (const char* kind : {"live", "vod", "series", "movie", "LIVE", "vo", "seriess", ""}) {
        const QByteArray item = R"({"content_type":")" + QByteArray(kind) + "\"}";
        EXPECT_EQ(decodeChannelCache("[" + item + "]")[0].contentType(),
                  ChannelModel::fromJson(QJsonDocument::fromJson(item).object()).toEntity().contentType())
            << kind;
    }
    // In turn: a root that is no array, a number for a text, a fraction for an integer, a number
    // inside a text list, an item that is no object, and no JSON at all.
    for (const char* bad : {R"({"id":"x"})", R"([{"id":5}])", R"([{"tmdb_id":1.5}])",
                            R"([{"cast_json":[1]}])", "[1]", "not json"})
        EXPECT_THROW(decodeChannelCache(bad), JsonReadError) << bad;
}

// A list longer than one window of pieces (one per thread) is handed over piece by piece, in
// order, each text whole, and reads back as it was.
TEST(ChannelCacheCodec, LongListsAreEncodedWindowByWindowInOrder)
{
    // With 8 threads this makes 17 pieces: two full windows of 8 and one piece over, so the
    // encoder has to start a third window. hardware_concurrency may return 0 when it cannot tell,
    // hence the lower bound of 1.
    const qsizetype pieceCount = qsizetype(std::max(1u, std::thread::hardware_concurrency())) * 2 + 1;
    QList<Channel> channels;
    // One less than the piece count are full pieces and the last holds 5 items, so a short final
    // piece is covered as well.
    for (qsizetype i = 0; i < (pieceCount - 1) * kChannelCachePieceItems + 5; ++i)
        channels << richChannel(int(i));
    QList<QByteArray> pieces;
    // The callback receives the pieces, while the head comes back as the result. Each index must
    // equal the number of pieces already taken, which fails on a gap, a repeat or a swap.
    const QByteArray head = encodeStoredChannelCache(channels, [&](qsizetype index, const QByteArray& text) {
        EXPECT_EQ(index, pieces.size());
        pieces << text;
    });
    ASSERT_EQ(pieces.size(), pieceCount);
    const QList<Channel> back =
        decodeStoredChannelCache(head, [&](std::size_t, qsizetype index, QByteArray& text) {
            // Returning false tells the reader that there is no such piece.
            if (index >= pieces.size())
                return false;
            // The assignment shares its bytes with the list; the reserve that follows gives the
            // text a buffer of its own, with spare room past its end, and leaves the stored piece
            // as it was.
            text = pieces[index];
            text.reserve(text.size() + 64);  // the parser's padding
            return true;
        });
    ASSERT_EQ(back.size(), channels.size());
    for (const qsizetype i : {qsizetype(0), kChannelCachePieceItems * 8 + 1, channels.size() - 1})
        EXPECT_EQ(back[i].fields(), channels[i].fields()) << i;
}

// The pieces of a long list are read as a stream, the single array of older saves as a tree:
// both take every value by the same rules.
TEST(ChannelCacheCodec, PiecesReadByTheSameRulesAsTheSingleArray)
{
    // Wraps the items in a store of one piece by hand. Head and piece carry the same generation,
    // and the count in the head is the caller's, so it has to match the number of items for a good
    // read.
    const auto readPieced = [](const QByteArray& items, qsizetype count) {
        const QByteArray head = R"({"generation":"g1","pieces":1,"count":)" + QByteArray::number(count) + "}";
        const QByteArray piece = R"({"generation":"g1","items":)" + items + "}";
        return decodeStoredChannelCache(head, [&](std::size_t, qsizetype index, QByteArray& text) {
            text = piece;
            text.reserve(text.size() + 64);  // the parser's padding
            return index == 0;
        });
    };
    // These cover null for a value, an unknown key holding nested values with brackets in a text,
    // 7.0 for an integer, 8 for a fraction, escapes, keys out of order, and id given twice. The
    // test does not say which id wins, only that both readers choose alike.
    for (const char* good : {
             R"([{"id":"a","name":null,"logo":"L","extra":{"x":[1,{"y":"}]"}]},"tmdb_id":7.0,)"
             R"("tmdb_rating":8,"cast_json":["A\"b","\u00e9"],"is_favorite":true,"episode_count":null,)"
             R"("content_type":"vod","genres_json":[]}])",
             R"([{"url":"u","id":"b","group":"G\/H","id":"c","tmdb_vote_count":-3}])",
             R"([{},{"name":""}])",
             // Keys that differ from one the reader takes by a byte at either end or in the
             // middle only, or by their length, are left unread.
             R"([{"tmdb_backdrop_path":"B","cast":"C","tmdb_backXrop_path":"b","tmdb_backdrop_patH":"b",)"
             R"("tmdb_poster_patX":"p","nam":"n","i":"i","idd":"i","url_":"u","cast_jsonx":["c"],)"
             R"("Cast":"c","tmdb_overvieW":"o"}])",
         }) {
        const QList<Channel> tree = decodeChannelCache(good);
        const QList<Channel> stream = readPieced(good, tree.size());
        // The sizes are compared first because the loop below indexes both lists by the tree's
        // length.
        ASSERT_EQ(stream.size(), tree.size()) << good;
        for (qsizetype i = 0; i < tree.size(); ++i)
            EXPECT_EQ(stream[i].fields(), tree[i].fields()) << good;
    }
    // 3000000000 is a whole number but lies above 2147483647, the largest 32-bit signed value, so
    // it must be refused and not wrapped. The last two texts break off inside the item or the
    // array.
    for (const char* bad :
         {R"([{"id":5}])", R"([{"tmdb_id":1.5}])", R"([{"tmdb_id":3000000000}])", R"([{"cast_json":[1]}])",
          R"([{"cast_json":"x"}])", R"([{"is_premium":"yes"}])", R"([{"tmdb_rating":"7"}])",
          R"([{"content_type":1}])", "[1]", R"([{"id":"x"])", R"([{"id":"x")"}) {
        EXPECT_THROW(decodeChannelCache(bad), JsonReadError) << bad;
        // Each bad text holds one item and the count given is 1, so a wrong count cannot be what
        // makes the read fail.
        EXPECT_THROW(readPieced(bad, 1), JsonReadError) << bad;
    }
}

// Each SIMD kernel of the pieces' reader that this processor runs reads what the portable one
// reads, and fails where it fails.
TEST(ChannelCacheCodec, EveryKernelReadsPiecesAsThePortableOneDoes)
{
    // Drives a decoder directly, without a head. The decoder writes into channels that already
    // exist, so the list is made at its full length beforehand, and the expected count must not
    // exceed that length.
    const auto read = [](CachePieceDecoder& decoder, const QByteArray& items, qsizetype expected) {
        QByteArray text = R"({"generation":"g1","items":)" + items + "}";
        // simdjson may read past the end of its input by this many bytes. The room is reserved
        // without changing the size, and the capacity is passed along with the text.
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        QList<Channel> out(expected);
        decoder.decode(std::string_view(text.constData(), std::size_t(text.size())),
                       std::size_t(text.capacity()), "g1", nullptr, out.data(), expected);
        return out;
    };
    QList<Channel> rich;
    for (int i = 0; i < 300; ++i)
        rich << richChannel(i);
    rich << Channel();
    // Each text is paired with its item count, which the decoder has to be told.
    const QList<std::pair<QByteArray, qsizetype>> good{
        {encodeChannelCache(rich), rich.size()},
        {R"([{"id":"a","name":null,"extra":{"x":[1,{"y":"}]"}]},"tmdb_id":7.0,"tmdb_rating":8,)"
         R"("cast_json":["A\"b","\u00e9"],"content_type":"vod","genres_json":[]},{}])",
         2},
    };
    const QList<QByteArray> bad{R"([{"id":5}])", R"([{"tmdb_id":1.5}])", R"([{"cast_json":[1]}])",
                                "[1]",           R"([{"id":"x"])",       R"([{"id":"a\u12"}])"};
    const auto portable = makePortableCachePieceDecoder();
    // The name is the one simdjson gives its implementation, used to ask whether this processor
    // can run the decoder that the function makes.
    struct Kernel {
        const char* name;
        std::unique_ptr<CachePieceDecoder> (*make)();
    };
    int ran = 0;
    for (const Kernel& kernel :
         {Kernel{"haswell", makeHaswellCachePieceDecoder}, Kernel{"icelake", makeIcelakeCachePieceDecoder}}) {
        // The lookup gives null for a kernel this build does not contain, and one that is built in
        // may still need instructions the processor lacks. Both are skipped, since running such
        // code would stop the test program.
        const simdjson::implementation* available = simdjson::get_available_implementations()[kernel.name];
        if (!available || !available->supported_by_runtime_system())
            continue;
        ++ran;
        const auto decoder = kernel.make();
        for (const auto& [items, count] : good) {
            // The portable result is the expected one, made from the same bytes; both lists have
            // the given count, so the loop may index either.
            const QList<Channel> want = read(*portable, items, count);
            const QList<Channel> got = read(*decoder, items, count);
            for (qsizetype i = 0; i < count; ++i)
                ASSERT_EQ(got[i].fields(), want[i].fields()) << kernel.name << " " << i;
        }
        for (const QByteArray& items : bad) {
            // The portable decoder has to refuse the text as well, otherwise the two would not be
            // failing alike.
            EXPECT_THROW(read(*portable, items, 1), JsonReadError) << items.constData();
            EXPECT_THROW(read(*decoder, items, 1), JsonReadError) << kernel.name << " " << items.constData();
        }
        // A piece of another save or of another count is refused alike.
        EXPECT_THROW(read(*decoder, good[1].first, 3), JsonReadError) << kernel.name;
    }
    // The test passes even when no kernel could run, so the number that did is put in the test
    // report.
    RecordProperty("kernels", ran);
}

TEST(ChannelCacheCodec, LargeTextsWithBracesInTheirTextsReadWhole)
{
    // Texts that look like the seam between two items, and one item that is not readable.
    QList<Channel> channels;
    // 97 and 89 share no factor, so the misleading names and cast lists mostly fall on different
    // items and are spread over the whole text; item 0, and every 8,633rd after it, has both.
    for (int i = 0; i < 30'000; ++i) {
        ChannelFields f = richChannel(i).fields();
        if (i % 97 == 0)
            f.name = QStringLiteral("},{\"id\":\"fake\"},{ %1").arg(i);
        if (i % 89 == 0)
            f.castJson = QStringList{QStringLiteral("} , {"), QStringLiteral("}]},{")};
        channels << Channel(f);
    }
    // Within the encoded text the quotes of such a name are escaped, but its braces and commas
    // stand as they are, so a cut found by looking for "},{" alone would split a name.
    const QByteArray text = encodeChannelCache(channels);
    const QList<Channel> back = decodeChannelCache(text);
    ASSERT_EQ(back.size(), channels.size());
    // Every item is compared, not a sample, because a wrong cut would harm just the few items
    // around it.
    for (qsizetype i = 0; i < channels.size(); ++i)
        ASSERT_EQ(back[i].fields(), channels[i].fields()) << i;

    QByteArray broken = text;
    // The item goes in after the last closing brace, before the closing bracket, so the text is
    // still valid JSON and the fault lies at its very end, far from where reading starts.
    broken.insert(broken.lastIndexOf('}') + 1, R"(,{"id":7})");
    // Caught by hand instead of with EXPECT_THROW, because the message matters: it has to name the
    // field even though the list is long enough to be read in parts.
    try {
        decodeChannelCache(broken);
        ADD_FAILURE() << "a wrongly typed item was read";
    } catch (const JsonReadError& e) {
        EXPECT_STREQ(e.what(), "JsonReadError: \"id\" is not a string");
    }
}

// The series as the record readers read them from a JSON document of the whole text.
QList<Series> seriesFromDocument(const QByteArray& text)
{
    // Malformed text gives a null document, which is not an array, so syntax errors and wrong
    // roots leave through the same exception.
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isArray())
        throw JsonReadError(QStringLiteral("not an array"));
    QList<Series> out;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            throw JsonReadError(QStringLiteral("not an object"));
        // Missing or wrongly typed fields inside a series are left to its own reader, which throws
        // for the bad texts in the test below.
        out.append(Series::fromJson(value.toObject()));
    }
    return out;
}

// Every field of every series, season and episode.
QJsonArray seriesForms(const QList<Series>& series)
{
    // Comparing JSON forms takes in the nested seasons and episodes in one step, and the order in
    // which keys stood in the source text plays no part.
    QJsonArray out;
    for (const Series& item : series)
        out.append(item.toJson());
    return out;
}

TEST(SeriesCacheCodec, ReadsWhatTheRecordReaderReads)
{
    // Whole numbers in other spellings count as integers: 2.0 is season 2 and 1e1 is episode 10,
    // and a negative season is taken too. Also covered are unknown keys with nested values, and
    // keys given twice, once with null as the later value.
    for (const char* good : {
             "[]",
             R"([{"id":"s","title":"T","seasons":[]}])",
             R"([{"id":"s\u00e9","title":"\"Q\"","seasons":[{"seasonNumber":2.0,"episodes":[{"id":"e",)"
             R"("title":"E}]","url":"u","episodeNumber":1e1,"seasonNumber":-3,"thumbnail":null,)"
             R"("description":"d","extra":{"x":[1,{"y":"}]"}]}}],"posterUrl":"p"}],"isFavorite":true,)"
             R"("castJson":["A","\u00e9"],"genresJson":[],"tmdbVoteCount":7,"rating":null,"genre":"G"}])",
             R"([{"id":"a","id":"b","title":"T","seasons":[],"cast":"x","cast":null}])",
         }) {
        const QList<Series> reference = seriesFromDocument(good);
        EXPECT_EQ(seriesForms(decodeSeriesCache(good)), seriesForms(reference)) << good;
    }
    // Among these are a series without seasons, an episode without its url, a fraction and a
    // number beyond 32 bits for a season, and an array that is never closed.
    for (const char* bad : {
             "",
             "[1]",
             "{}",
             R"([{"id":"a","title":"t"}])",
             R"([{"id":5,"title":"t","seasons":[]}])",
             R"([{"id":"a","title":"t","seasons":{}}])",
             R"([{"id":"a","title":"t","seasons":[1]}])",
             R"([{"id":"a","title":"t","seasons":[{"seasonNumber":1,"episodes":[{"id":"e","title":"t",)"
             R"("episodeNumber":1,"seasonNumber":1}]}]}])",
             R"([{"id":"a","title":"t","seasons":[{"seasonNumber":1.5,"episodes":[]}]}])",
             R"([{"id":"a","title":"t","seasons":[{"seasonNumber":3000000000,"episodes":[]}]}])",
             R"([{"id":"a","title":"t","seasons":[],"castJson":[1]}])",
             R"([{"id":"a","title":"t","seasons":[],"castJson":"x"}])",
             R"([{"id":"a","title":"t","seasons":[],"isFavorite":"yes"}])",
             R"([{"id":"a","title":"t","seasons":[],"tmdbVoteCount":"7"}])",
             R"([{"id":"a","title":"t","seasons":[]})",
         }) {
        // The reference reader is held to the same list, which shows that the fast one is no
        // stricter than the records are.
        EXPECT_THROW(seriesFromDocument(bad), JsonReadError) << bad;
        EXPECT_THROW(decodeSeriesCache(bad), JsonReadError) << bad;
    }
}

TEST(SeriesCacheCodec, LargeListsReadInPiecesAndBothFormsReadAlike)
{
    // Enough series for the pieces, with texts that look like the seam between two series.
    QList<Series> series;
    // 2,000 series of 8 episodes make 16,000 episodes. Episodes 3 and 6 of each series carry the
    // seam-like title, and the odd ones have a thumbnail, so present and missing values alternate.
    for (int i = 0; i < 2'000; ++i) {
        QList<Episode> episodes;
        for (int e = 1; e <= 8; ++e)
            episodes.append(Episode(Episode::Fields{
                .id = QStringLiteral("ep_%1_%2").arg(i).arg(e),
                .title = e % 3 == 0 ? QStringLiteral("},{\"id\":\"fake\"},{ %1").arg(e)
                                    : QStringLiteral("Part %1").arg(e),
                .url = QStringLiteral("http://panel.test/series/u/p/%1%2.mkv").arg(i).arg(e),
                .episodeNumber = e,
                .seasonNumber = 1,
                .thumbnail =
                    e % 2 ? std::optional(QStringLiteral("http://img.test/%1.jpg").arg(e)) : std::nullopt,
                .description = QStringLiteral("Ünïcode \"quoted\" \\ line\nbreak"),
            }));
        series.append(Series(Series::Fields{
            .id = QStringLiteral("series_%1").arg(i),
            .title = QStringLiteral("Show %1").arg(i),
            .seasons = {Season(1, episodes, std::nullopt)},
            .rating = QStringLiteral("7.5"),
            .isFavorite = i % 5 == 0,
            .xtreamEpisodeCount = 8,
            .castJson = QStringList{QStringLiteral("}]},{"), QStringLiteral("B")},
        }));
    }
    // The text as a document per series writes it, and as the encoder writes it.
    QByteArray documents("[");
    // The text is longer than its opening bracket once a series has been added, so the comma is
    // left out before the first one only.
    for (const Series& item : series)
        documents +=
            (documents.size() > 1 ? "," : "") + QJsonDocument(item.toJson()).toJson(QJsonDocument::Compact);
    documents += ']';
    const QByteArray encoded = encodeSeriesCache(series);
    // If the encoder came to write less than this, the checks below would still pass without
    // reaching the reading in pieces, so the size is asserted first.
    ASSERT_GT(encoded.size(), 2 * 1024 * 1024);  // read in pieces
    // Three crossings follow: the fast reader on the encoder's text, the fast reader on the
    // documents' text, and the plain reader on the encoder's text. Together they show that either
    // writer may be paired with the fast reader.
    EXPECT_EQ(seriesForms(decodeSeriesCache(encoded)), seriesForms(series));
    EXPECT_EQ(seriesForms(decodeSeriesCache(documents)), seriesForms(series));
    EXPECT_EQ(seriesForms(seriesFromDocument(encoded)), seriesForms(series));

    QByteArray broken = encoded;
    // The key with its quotes and colon is 16 characters long, so the insert lands right before
    // the number. "episodeNumber":8 becomes "episodeNumber":"7","x":8, which is still valid JSON
    // with the old number under an unknown key; just the type is wrong.
    broken.insert(broken.lastIndexOf("\"episodeNumber\":") + 16, "\"7\",\"x\":");
    try {
        decodeSeriesCache(broken);
        ADD_FAILURE() << "a wrongly typed episode was read";
    } catch (const JsonReadError& e) {
        EXPECT_STREQ(e.what(), "JsonReadError: \"episodeNumber\" is not an integer");
    }
}

// Gives each test a store of its own in a fresh directory. Tests go through the cache service for
// normal use and through rawBox to plant or look at the exact bytes behind it.
class LocalCacheServiceTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a store that did
    // not open.
    void SetUp() override { ASSERT_TRUE(outcomeOf(m_storage.init(m_dir.path())).ok()); }
    Box rawBox(const char* name) { return m_storage.boxStore().box(QLatin1StringView(name)); }

    // The order of the members matters: each is built from the one before it, and they are
    // destroyed in reverse, so the directory is removed after the cache, the storage and the
    // secrets are gone.
    QTemporaryDir m_dir;
    FileSecretStore m_secrets{m_dir.filePath(QStringLiteral("secrets"))};
    LocalStorage m_storage{m_secrets};
    LocalCacheService m_cache{m_storage};
};

TEST_F(LocalCacheServiceTest, SavesAndReadsEachBoxUnderTheUserId)
{
    const QString user = QStringLiteral("user-1");
    // Having nothing saved is no error: the call still yields a value, an empty list for channels
    // and no value inside for metadata.
    EXPECT_TRUE(outcomeOf(m_cache.getChannels(user)).value->isEmpty());
    EXPECT_FALSE(outcomeOf(m_cache.getCacheMetadata(user)).value->has_value());

    ASSERT_TRUE(outcomeOf(m_cache.saveChannels({richChannel(1), richChannel(2)}, user)).ok());
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels({richChannel(3)}, user)).ok());  // the later save stays
    const QList<Channel> channels = *outcomeOf(m_cache.getChannels(user)).value;
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].fields(), richChannel(3).fields());

    Series::Fields show;
    show.id = QStringLiteral("xtream_series_1");
    show.title = QStringLiteral("Show");
    ASSERT_TRUE(outcomeOf(m_cache.saveSeries({Series(show)}, user)).ok());
    const QList<Series> series = *outcomeOf(m_cache.getSeries(user)).value;
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].title(), "Show");

    const DownloadProgress progress(DownloadProgress::Fields{.status = DownloadStatus::complete,
                                                             .lastUpdated = at("2026-01-01T00:00:00Z")});
    ASSERT_TRUE(
        outcomeOf(m_cache.saveCacheMetadata(user, QStringLiteral("99"), at("2026-01-02T00:00:00Z"), progress))
            .ok());
    const auto metadata = *outcomeOf(m_cache.getCacheMetadata(user)).value;
    ASSERT_TRUE(metadata.has_value());
    // The caller passes no version; the service adds it, and without one the metadata could not be
    // read back.
    EXPECT_EQ(metadata->version(), "1.0");
    EXPECT_EQ(metadata->downloadProgress(), progress);

    // Saving an empty list keeps the entry and stores an empty array, in place of removing the
    // key.
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels({}, user)).ok());
    EXPECT_EQ(rawBox(LocalCacheService::kChannelsBox).getRaw(user), QByteArray("[]"));
}

TEST_F(LocalCacheServiceTest, UnreadableEntriesReadAsMissing)
{
    LogCapture log;
    // Three kinds of damage: an object where the array belongs, metadata without its version, and
    // a series without an id. All three are valid JSON, so it is the readers' own checks that
    // refuse them.
    rawBox(LocalCacheService::kChannelsBox).putRaw(QStringLiteral("u"), R"({"not":"an array"})");
    rawBox(LocalCacheService::kMetadataBox)
        .putRaw(QStringLiteral("u"), R"({"playlist_url_hash":"1","timestamp":"2026-01-01T00:00:00Z"})");
    rawBox(LocalCacheService::kSeriesBox).putRaw(QStringLiteral("u"), R"([{"title":"no id"}])");
    // The outcome still holds a value, so a caller sees an empty cache and not a failed call.
    EXPECT_TRUE(outcomeOf(m_cache.getChannels(QStringLiteral("u"))).value->isEmpty());
    EXPECT_FALSE(outcomeOf(m_cache.getCacheMetadata(QStringLiteral("u"))).value->has_value());
    EXPECT_TRUE(outcomeOf(m_cache.getSeries(QStringLiteral("u"))).value->isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Failed to load channels from cache: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Failed to load cache metadata: ")));
}

TEST_F(LocalCacheServiceTest, LongListsAreStoredInPiecesThatOnlyReadTogether)
{
    // The second argument shifts the numbers, and with them the ids, so that lists from different
    // saves can be told apart.
    const auto list = [](int count, int first = 0) {
        QList<Channel> channels;
        for (int i = first; i < first + count; ++i)
            channels << richChannel(i);
        return channels;
    };
    const auto load = [&](const QString& user) { return *outcomeOf(m_cache.getChannels(user)).value; };
    const auto ids = [](const QList<Channel>& channels) {
        QStringList out;
        for (const Channel& channel : channels)
            out << channel.id();
        return out;
    };
    const QString u = QStringLiteral("u");
    Box box = rawBox(LocalCacheService::kChannelsBox);
    // Pieces live in the same box as the head, each under a key made from the user id and the
    // piece's index.
    const auto piece = [&](qsizetype i) { return channelCachePieceKey(u, i); };

    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(list(20'000), u)).ok());
    // A piece with index 2 means that the list took at least three pieces.
    EXPECT_TRUE(box.contains(piece(2)));
    const QList<Channel> back = load(u);
    ASSERT_EQ(back.size(), 20'000);
    EXPECT_EQ(ids(back), ids(list(20'000)));
    // The very last channel lies in the last piece, so its fields show that the end of the list
    // was read whole and not just counted.
    EXPECT_EQ(back[19'999].fields(), richChannel(19'999).fields());

    // A shorter save leaves none of the longer one's pieces behind.
    const int twoPieces = int(kChannelCachePieceItems) + 808;
    // One full piece and 808 channels more, starting from 100: the list needs two pieces, and its
    // ids differ from the first save's, so old items in the result would show.
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(list(twoPieces, 100), u)).ok());
    EXPECT_TRUE(box.contains(piece(1)));
    EXPECT_FALSE(box.contains(piece(2)));
    EXPECT_EQ(ids(load(u)), ids(list(twoPieces, 100)));
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(list(3), u)).ok());
    // Three channels are short enough for the single array under the user id, so even piece 0 has
    // to go.
    EXPECT_FALSE(box.contains(piece(0)));
    EXPECT_EQ(load(u).size(), 3);

    // A store of the single-array form, as earlier versions wrote it, still reads.
    box.putRaw(u, encodeChannelCache(list(9'000)));
    EXPECT_EQ(ids(load(u)), ids(list(9'000)));

    // A piece of another save, or a missing piece, is never read as part of this one.
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(list(20'000), u)).ok());
    // Both lists are equally long, so the pieces of the two users match in number and differ in
    // their ids and generation.
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(list(20'000, 50'000), QStringLiteral("v"))).ok());
    {
        LogCapture log;
        // The planted piece is well formed and has the right index; it is the generation it
        // carries that gives it away.
        box.putRaw(piece(1), *box.getRaw(channelCachePieceKey(QStringLiteral("v"), 1)));
        // One piece that does not fit makes the whole list read as empty. A shortened or mixed
        // list would look like a real catalogue to the caller.
        EXPECT_TRUE(load(u).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("another save")));
        box.remove(piece(1));
        EXPECT_TRUE(load(u).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("missing")));
    }

    // Pending downloads are pieced the same way; committing and clearing drop every piece.
    const PendingDownload pending{
        CacheMetadata(QStringLiteral("h"), at("2026-01-01T00:00:00Z"), QStringLiteral("1.0"), std::nullopt),
        list(9'000),
        {}};
    ASSERT_TRUE(outcomeOf(m_cache.savePendingDownload(u, pending)).ok());
    // The pieces hang on the pending key and not on the user id, so they cannot overwrite the
    // pieces of the catalogue in use.
    EXPECT_TRUE(box.contains(channelCachePieceKey(LocalCacheService::pendingKey(u), 1)));
    EXPECT_EQ(ids((*outcomeOf(m_cache.getPendingDownload(u)).value)->channels), ids(list(9'000)));
    // The commit puts the channels under the user id and removes the pending pieces, from index 0
    // on.
    ASSERT_TRUE(outcomeOf(m_cache.commitDownload(u, pending)).ok());
    EXPECT_FALSE(box.contains(channelCachePieceKey(LocalCacheService::pendingKey(u), 0)));
    EXPECT_EQ(ids(load(u)), ids(list(9'000)));
    ASSERT_TRUE(outcomeOf(m_cache.clearCache(u)).ok());
    EXPECT_FALSE(box.contains(piece(0)));
    // The other user's pieces sit in the same box and must outlive the clearing, so the removal
    // may not reach beyond the keys of the given user.
    EXPECT_TRUE(box.contains(channelCachePieceKey(QStringLiteral("v"), 0)));
}

// Two items as earlier versions stored them: every key written, null for none.
constexpr char kOlderItems[] =
    R"([{"id":"101","name":"UK: News HD","url":"http://panel.test/live/u/p/101.ts",)"
    R"("logo":"http://img.test/101.png","group":"UK | News","tvg_id":"news.uk","language":null,)"
    R"("country":"UK","is_favorite":false,"is_premium":false,"episode_count":null,"season_count":null,)"
    R"("content_type":"live","description":null,"release_year":null,"rating":null,"duration":null,)"
    R"("cast":null,"director":null,"tmdb_id":null,"tmdb_poster_path":null,"tmdb_backdrop_path":null,)"
    R"("tmdb_rating":null,"tmdb_vote_count":null,"cast_json":null,"genres_json":null,"tmdb_overview":null},)"
    R"({"id":"vod_7","name":"Film","url":"http://panel.test/movie/u/p/7.mkv","logo":"","group":null,)"
    R"("tvg_id":null,"language":null,"country":null,"is_favorite":true,"is_premium":false,)"
    R"("episode_count":null,"season_count":null,"content_type":"vod","description":"Plot",)"
    R"("release_year":"2020","rating":"7.1","duration":null,"cast":null,"director":null,"tmdb_id":603,)"
    R"("tmdb_poster_path":null,"tmdb_backdrop_path":null,"tmdb_rating":7,"tmdb_vote_count":null,)"
    R"("cast_json":["Ann"],"genres_json":[],"tmdb_overview":null}])";

TEST_F(LocalCacheServiceTest, AnOlderCacheWithNullsLoadsAndIsRewrittenCompact)
{
    // The expected fields are set by hand; whatever the stored item holds as null is simply left
    // unset here, which is how null has to read.
    ChannelFields live;
    live.id = QStringLiteral("101");
    live.name = QStringLiteral("UK: News HD");
    live.url = QStringLiteral("http://panel.test/live/u/p/101.ts");
    live.logo = QStringLiteral("http://img.test/101.png");
    live.group = QStringLiteral("UK | News");
    live.tvgId = QStringLiteral("news.uk");
    live.country = QStringLiteral("UK");
    live.contentType = ContentType::live;
    ChannelFields film;
    film.id = QStringLiteral("vod_7");
    film.name = QStringLiteral("Film");
    film.url = QStringLiteral("http://panel.test/movie/u/p/7.mkv");
    // The stored logo is an empty text while the group is null, so the one is set here and the
    // other is not.
    film.logo = QStringLiteral("");
    film.isFavorite = true;
    film.contentType = ContentType::vod;
    film.description = QStringLiteral("Plot");
    film.releaseYear = QStringLiteral("2020");
    film.rating = QStringLiteral("7.1");
    film.tmdbId = 603;
    // The item stores 7 without a fraction, and it has to read as a floating-point rating.
    film.tmdbRating = 7.0;
    film.castJson = QStringList{QStringLiteral("Ann")};
    film.genresJson = QStringList{};

    const QString u = QStringLiteral("u");
    Box box = rawBox(LocalCacheService::kChannelsBox);
    const QByteArray items(kOlderItems);
    // The single-array form, and the pieced form of long lists.
    const struct Layout {
        const char* name;
        QByteArray head;
        QByteArray piece;
    } layouts[] = {
        {"array", items, {}},
        {"pieces", R"({"generation":"g1","pieces":1,"count":2})",
         R"({"generation":"g1","items":)" + items + "}"},
    };
    // Both layouts run in the same store. The second round writes its head over the array that the
    // first round saved, and adds its piece beside it.
    for (const Layout& layout : layouts) {
        box.putRaw(u, layout.head);
        // The array layout has no piece, so nothing but the user's own entry is written for it.
        if (!layout.piece.isEmpty())
            box.putRaw(channelCachePieceKey(u, 0), layout.piece);
        const QList<Channel> loaded = *outcomeOf(m_cache.getChannels(u)).value;
        ASSERT_EQ(loaded.size(), 2) << layout.name;
        EXPECT_EQ(loaded[0].fields(), live) << layout.name;
        EXPECT_EQ(loaded[1].fields(), film) << layout.name;

        // Loading alone does not change what is stored; it is the next save that brings the entry
        // into the compact form.
        ASSERT_TRUE(outcomeOf(m_cache.saveChannels(loaded, u)).ok());
        const QByteArray stored = *box.getRaw(u);
        // No text in the two items contains the word null, so finding it would mean that an empty
        // field was still written out.
        EXPECT_FALSE(stored.contains("null")) << stored.constData();
        // Measured against the old array in both rounds, as a store of two channels is a single
        // entry again after the save.
        EXPECT_LT(stored.size(), items.size() / 2) << layout.name;
        const QList<Channel> again = *outcomeOf(m_cache.getChannels(u)).value;
        ASSERT_EQ(again.size(), 2);
        // Reading the compact entry gives the same fields as before, so a key left out means the
        // same as a key with null.
        EXPECT_EQ(again[0].fields(), live);
        EXPECT_EQ(again[1].fields(), film);
    }
}

// A catalogue written, replaced or cleared leaves no log behind, and the file holds what is stored.
TEST_F(LocalCacheServiceTest, LargeWritesLeaveNoLogAndClearingGivesTheSpaceBack)
{
    QList<Channel> channels;
    for (int i = 0; i < 20'000; ++i)
        channels << richChannel(i);
    const QString db = m_storage.boxStore().databasePath();
    // A new QFileInfo is made for each question, since one that is kept may answer with a
    // remembered size. For a missing file the size is 0, so the checks hold whether the log was
    // emptied or deleted.
    const auto size = [](const QString& file) { return QFileInfo(file).size(); };
    const PendingDownload download{
        CacheMetadata(QStringLiteral("h"), at("2026-01-01T00:00:00Z"), QStringLiteral("1.0"), std::nullopt),
        channels,
        {}};
    // The same catalogue is written three times: as the user's own, as a pending copy beside it,
    // and again by the commit.
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels(channels, QStringLiteral("u"))).ok());
    ASSERT_TRUE(outcomeOf(m_cache.savePendingDownload(QStringLiteral("u"), download)).ok());
    ASSERT_TRUE(outcomeOf(m_cache.commitDownload(QStringLiteral("u"), download)).ok());
    const qint64 stored = size(db);
    // SQLite keeps its write-ahead log in a file with this suffix next to the database; after a
    // large write it would otherwise stay about as big as that write.
    EXPECT_EQ(size(db + QStringLiteral("-wal")), 0);
    // Replaced twice over, the catalogue takes the room of one.
    EXPECT_LT(stored, qint64(encodeChannelCache(channels).size()) * 5 / 4);

    ASSERT_TRUE(outcomeOf(m_cache.clearCache(QStringLiteral("u"))).ok());
    // Deleting rows in SQLite normally leaves their pages in the file for later use, so this holds
    // only if clearing also shrinks the file.
    EXPECT_LT(size(db), stored / 4);
    EXPECT_EQ(size(db + QStringLiteral("-wal")), 0);
}

TEST_F(LocalCacheServiceTest, ClearRemovesWhateverTheUserHas)
{
    // The user has an entry in the series box alone, so clearing must cope with boxes that hold
    // nothing for them. The other user's entry is in the channels box, which is cleared too, and
    // has to stay.
    rawBox(LocalCacheService::kSeriesBox).putRaw(QStringLiteral("u"), "[]");
    rawBox(LocalCacheService::kChannelsBox).putRaw(QStringLiteral("other"), "[]");
    ASSERT_TRUE(outcomeOf(m_cache.clearCache(QStringLiteral("u"))).ok());
    EXPECT_FALSE(rawBox(LocalCacheService::kSeriesBox).contains(QStringLiteral("u")));
    EXPECT_TRUE(rawBox(LocalCacheService::kChannelsBox).contains(QStringLiteral("other")));
}

TEST_F(LocalCacheServiceTest, APendingDownloadStaysApartUntilCommitted)
{
    const QString user = QStringLiteral("u");
    ASSERT_TRUE(outcomeOf(m_cache.saveChannels({richChannel(1)}, user)).ok());
    const auto progress = [](DownloadStatus status) {
        return DownloadProgress(DownloadProgress::Fields{.downloadedLive = 2,
                                                         .status = status,
                                                         .lastBatchCompleted = QStringLiteral("live"),
                                                         .lastUpdated = at("2026-01-01T00:00:00Z")});
    };
    // Builds a whole download state from a status and a list, with no series, so that the pending
    // and the final one differ in just these two.
    const auto snapshot = [&](DownloadStatus status, QList<Channel> items) {
        return PendingDownload{CacheMetadata(QStringLiteral("h"), at("2026-01-01T00:00:00Z"),
                                             QStringLiteral("1.0"), progress(status)),
                               std::move(items),
                               {}};
    };
    // The pending list has channels 7 and 8 and the stored catalogue has channel 1, so the ids
    // tell which of them a read returned.
    ASSERT_TRUE(outcomeOf(m_cache.savePendingDownload(
                              user, snapshot(DownloadStatus::inProgress, {richChannel(7), richChannel(8)})))
                    .ok());
    // The catalogue under the user id is untouched; the pending one reads back whole.
    EXPECT_EQ(outcomeOf(m_cache.getChannels(user)).value->value(0).id(), "vod_1");
    const auto pending = *outcomeOf(m_cache.getPendingDownload(user)).value;
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->channels.size(), 2);
    EXPECT_EQ(pending->metadata.downloadProgress()->lastBatchCompleted(), "live");

    ASSERT_TRUE(
        outcomeOf(m_cache.commitDownload(user, snapshot(DownloadStatus::complete, {richChannel(9)}))).ok());
    EXPECT_EQ(outcomeOf(m_cache.getChannels(user)).value->value(0).id(), "vod_9");
    EXPECT_EQ((*outcomeOf(m_cache.getCacheMetadata(user)).value)->downloadProgress()->status(),
              DownloadStatus::complete);
    // The pending entry is gone after the commit, so an old, unfinished state cannot be picked up
    // again later.
    EXPECT_FALSE(outcomeOf(m_cache.getPendingDownload(user)).value->has_value());
}

}  // namespace
