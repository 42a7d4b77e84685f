// The schedule of a chunked parse over bodies held in memory and cut into pieces at will: which
// records come when, with which statuses, and that every entry arrives exactly once, in order.
#include "data/services/m3u/chunked_m3u_parser_service.h"

#include "playlist_fixtures.h"

#include "core/utils/wake_latch.h"

#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <atomic>
#include <random>

using namespace zuvelo;
using namespace zuvelo::m3utest;

namespace {

ChunkedM3UParserOptions noPause()
{
    ChunkedM3UParserOptions options;
    options.instantBatchPause = std::chrono::milliseconds(0);
    return options;
}

struct ParseRun {
    QList<ParsingProgress> steps;
    QStringList statuses;
    QString error;  // empty when the parse ended normally
};

ParseRun runParse(const QByteArray& body, const QList<qsizetype>& cuts, int status = 200)
{
    ParseRun run;
    auto parse =
        std::make_unique<ChunkedM3UParse>([&] { return std::make_unique<PiecesSource>(body, cuts, status); },
                                          [&](const QString& text) { run.statuses << text; }, noPause());
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            while (auto step = co_await parse->next())
                run.steps << *step;
        } catch (const ChunkedParseError& e) {
            run.error = QString::fromUtf8(e.what());
        }
    }());
    return run;
}

// The ids and urls of every delivered entry, in order.
QStringList delivered(const ParseRun& run)
{
    QStringList out;
    for (const ParsingProgress& step : run.steps)
        for (const Channel& channel : step.channels)
            out << channel.id() + u'|' + channel.url();
    return out;
}

QStringList expectedEntries(const QByteArray& body)
{
    M3uLines lines;
    M3uLineReader reader(lines);
    reader.feed(body);
    reader.finish();
    QStringList out;
    for (const Channel& channel : M3uEntryParser().parse(lines, 0, 100'000'000, true).channels)
        out << channel.id() + u'|' + channel.url();
    return out;
}

TEST(ChunkedM3UParseTest, ASmallPlaylistIsOneRecordMadeAfterTheDownload)
{
    const QByteArray body = regularPlaylist(40);  // 81 lines
    const ParseRun run = runParse(body, {100, 2000});
    ASSERT_EQ(run.steps.size(), 1);
    EXPECT_TRUE(run.steps[0].isFirstBatch);
    EXPECT_TRUE(run.steps[0].isComplete);
    EXPECT_EQ(run.steps[0].channels.size(), 40);
    EXPECT_EQ(run.steps[0].totalLines, 81);
    EXPECT_EQ(run.statuses, (QStringList{"Downloading M3U playlist...", "Parsing content..."}));
    EXPECT_TRUE(run.error.isEmpty());
}

// 203 lines in one piece: the instant batch comes at the download's final step, the worker
// delivers the one entry left.
TEST(ChunkedM3UParseTest, TheInstantBatchCanComeAtTheFinalStep)
{
    const QByteArray body = regularPlaylist(101);
    const ParseRun run = runParse(body, {});
    ASSERT_EQ(run.steps.size(), 2);
    EXPECT_TRUE(run.steps[0].isFirstBatch);
    EXPECT_EQ(run.steps[0].channels.size(), 100);
    EXPECT_EQ(run.steps[1].channels.size(), 1);
    EXPECT_TRUE(run.steps[1].isComplete);
    EXPECT_EQ(delivered(run), expectedEntries(body));
}

TEST(ChunkedM3UParseTest, AMediumPlaylistInOnePieceGivesTheInstantBatchThenWorkerChunks)
{
    const QByteArray body = regularPlaylist(5000);  // 10,001 lines
    const ParseRun run = runParse(body, {});
    ASSERT_EQ(run.steps.size(), 2);
    EXPECT_TRUE(run.steps[0].isFirstBatch);
    EXPECT_EQ(run.steps[0].channels.size(), 100);
    EXPECT_EQ(run.steps[0].processedLines, 201);
    EXPECT_FALSE(run.steps[1].isFirstBatch);
    EXPECT_EQ(run.steps[1].channels.size(), 4900);
    EXPECT_EQ(run.steps[1].processedLines, 10'001);
    EXPECT_TRUE(run.steps[1].isComplete);
    EXPECT_EQ(
        run.statuses,
        (QStringList{"Downloading M3U playlist...", "Ready! Loading content...", "Loading more content...",
                     "Loading remaining content in background...", "Content loaded successfully!"}));
}

TEST(ChunkedM3UParseTest, NothingAfterTheInstantBatchGivesOneEmptyCompleteWorkerChunk)
{
    const QByteArray body = "#EXTM3U\n" + QByteArray("#C\n").repeated(190) + regularPlaylist(50).mid(8);
    const ParseRun run = runParse(body, {});
    ASSERT_EQ(run.steps.size(), 2);
    EXPECT_EQ(run.steps[0].channels.size(), 50);
    EXPECT_TRUE(run.steps[1].channels.isEmpty());
    EXPECT_TRUE(run.steps[1].isComplete);
    EXPECT_EQ(run.steps[1].processedLines, run.steps[1].totalLines);
}

// With more than 15,000 lines arriving over several pieces, the first chunk adds the entries at
// hand up to 7,500 during the download, and the worker starts exactly after them, also when
// entries are not two lines each (here every third entry has an option line).
TEST(ChunkedM3UParseTest, TheFirstChunkFollowsTheInstantBatchWithoutGapOrRepeat)
{
    const QByteArray body = regularPlaylist(12'000, /*optionLineEvery=*/3);
    QList<qsizetype> cuts;
    for (qsizetype at = 4096; at < body.size(); at += 65'536)
        cuts << at;
    const ParseRun run = runParse(body, cuts);
    ASSERT_GE(run.steps.size(), 3);
    EXPECT_TRUE(run.steps[0].isFirstBatch);
    EXPECT_EQ(run.steps[0].channels.size(), 100);
    EXPECT_FALSE(run.steps[1].isFirstBatch);
    EXPECT_GT(run.steps[1].channels.size(), 6000);
    EXPECT_LE(100 + run.steps[1].channels.size(), 7500);
    EXPECT_LT(run.steps[1].totalLines, 28'001);  // during the download
    EXPECT_EQ(delivered(run), expectedEntries(body));
    EXPECT_TRUE(run.steps.last().isComplete);
    EXPECT_EQ(run.statuses.count("Loading remaining content in background..."), 2);
}

// Property: whatever the playlist and however the network cuts it, the records hold every entry
// exactly once, in playlist order, and only the last is complete.
TEST(ChunkedM3UParseTest, RandomPlaylistsAndRandomPiecesDeliverEveryEntryOnceInOrder)
{
    std::mt19937 rng(20261214);
    for (int round = 0; round < 24; ++round) {
        const int entries = round % 4 == 0 ? std::uniform_int_distribution(7'000, 11'000)(rng)
                                           : std::uniform_int_distribution(0, 400)(rng);
        const QByteArray body = irregularPlaylist(rng, entries);
        QList<qsizetype> cuts;
        const int maxPiece = std::uniform_int_distribution(0, 2)(rng) == 0 ? 64 : 70'000;
        for (qsizetype at = 0;;) {
            at += std::uniform_int_distribution(1, maxPiece)(rng);
            if (at >= body.size())
                break;
            cuts << at;
        }
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", " << entries << " entries, " << cuts.size() << " cuts");
        const ParseRun run = runParse(body, cuts);
        ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        ASSERT_FALSE(run.steps.isEmpty());
        EXPECT_EQ(delivered(run), expectedEntries(body));
        for (qsizetype i = 0; i < run.steps.size(); ++i)
            EXPECT_EQ(run.steps[i].isComplete, i == run.steps.size() - 1) << "step " << i;
        EXPECT_TRUE(run.steps[0].isFirstBatch);
    }
}

TEST(ChunkedM3UParseTest, AMultiByteCharacterCutBetweenNetworkPiecesArrivesWhole)
{
    const QByteArray body = "#EXTM3U\n#EXTINF:-1,Caf\xC3\xA9 \xF0\x9F\x93\xBA\nhttp://a\n";
    const qsizetype e = body.indexOf('\xC3');
    const qsizetype tv = body.indexOf('\xF0');
    const ParseRun run = runParse(body, {e + 1, tv + 2, tv + 3});
    ASSERT_EQ(run.steps.size(), 1);
    ASSERT_EQ(run.steps[0].channels.size(), 1);
    EXPECT_EQ(run.steps[0].channels[0].name(), QStringLiteral("Café 📺"));
}

TEST(ChunkedM3UParseTest, AFailedDownloadEndsTheSequenceAfterTheErrorStatus)
{
    const ParseRun run = runParse(regularPlaylist(10), {}, 404);
    EXPECT_TRUE(run.steps.isEmpty());
    EXPECT_EQ(run.error, QStringLiteral("Failed to download M3U: 404"));
    EXPECT_EQ(run.statuses, (QStringList{"Downloading M3U playlist...", "Error loading content"}));
}

// A web page where the playlist should be is a failure, not a playlist without entries (which
// would replace the stored catalogue with nothing); a playlist after blank lines still parses.
TEST(ChunkedM3UParseTest, AWebPageInPlaceOfThePlaylistIsAFailure)
{
    for (const QByteArray& page : {QByteArray("<!DOCTYPE html><html><body>Expired</body></html>\n"),
                                   QByteArray("\xEF\xBB\xBF\n  <html>\n<head><title>Sign in</title></head>\n</html>\n")}) {
        const ParseRun run = runParse(page, {5});
        EXPECT_TRUE(run.steps.isEmpty());
        EXPECT_EQ(run.error, QStringLiteral("The playlist address answered with a web page, not a playlist"));
    }
    const ParseRun run = runParse("\n\n" + regularPlaylist(3), {1});
    EXPECT_TRUE(run.error.isEmpty());
    EXPECT_EQ(delivered(run).size(), 3);
}

TEST(ChunkedM3UParseTest, StoppingEarlyEndsTheParse)
{
    const QByteArray body = regularPlaylist(20'000);
    QStringList statuses;
    auto parse = std::make_unique<ChunkedM3UParse>(
        [&] { return std::make_unique<PiecesSource>(body, QList<qsizetype>{}, 200); },
        [&](const QString& text) { statuses << text; }, noPause());
    const auto first = QCoro::waitFor(parse->next());
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isFirstBatch);
    parse->cancel();  // between two steps: the next answers none
    EXPECT_FALSE(QCoro::waitFor(parse->next()).has_value());
    parse.reset();
    EXPECT_EQ(statuses.last(), QStringLiteral("Ready! Loading content..."));
}

// Hands out its whole body in one piece, then waits until the transfer is aborted; notes the
// thread it was opened on and whether it saw the abort.
class StallingSource : public BodySource {
public:
    StallingSource(QByteArray body, std::atomic<bool>& aborted, std::atomic<QThread*>& openedOn)
        : m_body(std::move(body)),
          m_aborted(aborted)
    {
        openedOn = QThread::currentThread();
    }
    QCoro::Task<int> head() override { co_return 200; }
    std::optional<qint64> announcedLength() const override { return std::nullopt; }
    QCoro::Task<std::optional<QByteArray>> nextPiece() override
    {
        if (!m_body.isEmpty()) {
            std::optional<QByteArray> piece = std::exchange(m_body, QByteArray());
            m_received = piece->size();
            co_return piece;
        }
        while (!m_aborted)
            co_await m_abort.wait();
        throw DownloadError(DownloadError::Kind::Transport, QStringLiteral("aborted"));
    }
    qint64 bytesReceived() const override { return m_received; }
    void abort() override
    {
        m_aborted = true;
        m_abort.wake();
    }

private:
    QByteArray m_body;
    std::atomic<bool>& m_aborted;
    WakeLatch m_abort;
    qint64 m_received = 0;
};

// The download runs on a thread of its own; a cancel while the consumer waits for a step reaches
// the transfer there, and the pending step answers none.
TEST(ChunkedM3UParseTest, ACancelDuringTheDownloadAbortsTheTransferOnItsThread)
{
    const QByteArray body = regularPlaylist(500);  // enough for the instant batch, not the first chunk
    std::atomic<bool> aborted{false};
    std::atomic<QThread*> openedOn{nullptr};
    auto parse = std::make_unique<ChunkedM3UParse>(
        [&] { return std::make_unique<StallingSource>(body, aborted, openedOn); }, nullptr, noPause());
    const auto first = QCoro::waitFor(parse->next());
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isFirstBatch);
    EXPECT_NE(openedOn.load(), nullptr);
    EXPECT_NE(openedOn.load(), QThread::currentThread());
    QTimer::singleShot(50, [&] { parse->cancel(); });
    EXPECT_FALSE(QCoro::waitFor(parse->next()).has_value());
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(parse->isDone());
}

}  // namespace
