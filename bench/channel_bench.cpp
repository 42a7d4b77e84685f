// Cost of the Channel record at catalogue scale: building 500k records from parsed fields, copying
// a 500k list, writing one record as JSON, and the memory each record holds.
#include "data/models/channel_model.h"
#include "domain/entities/channel_builder.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace zuvelo;

namespace {

constexpr int kCatalogueSize = 500'000;

// One entry as an M3U parser holds it just before building the record.
struct ParsedEntry {
    QString name;
    QString url;
    QString logo;
    QString group;
    // buildCatalogue uses this as the record id too. The value repeats every 49000 entries, the
    // common period of the 196 word pairs and i % 1000, so ids there are not unique.
    QString tvgId;
};

// The initializer runs on the first call only; later calls return the same vector. As it is
// static, string views taken from its entries stay valid for the whole run.
const std::vector<ParsedEntry>& parsedEntries()
{
    static const std::vector<ParsedEntry> entries = [] {
        // The loop picks from this list with i % 16 and from kWords with % 14, so a change in
        // either length needs the matching number changed. Some groups are not ASCII, hence the
        // fromUtf8 below.
        static const char* const kGroups[] = {"UK | News",
                                              "UK | Sports",
                                              "US | Entertainment",
                                              "FR | Cinéma",
                                              "DE | Dokumentation",
                                              "AR | الأخبار",
                                              "ES | Deportes",
                                              "Movies | Action",
                                              "Movies | Comedy",
                                              "Series | Drama",
                                              "Kids",
                                              "Music",
                                              "PT | Notícias",
                                              "IT | Sport",
                                              "VOD | 4K",
                                              "TV Shows | Reality"};
        static const char* const kWords[] = {"BBC",     "Sky",  "Cinema", "Sport", "News", "One",   "Max",
                                             "Premier", "Kids", "Action", "Gold",  "Plus", "Drama", "World"};
        std::vector<ParsedEntry> list;
        list.reserve(kCatalogueSize);
        for (int i = 0; i < kCatalogueSize; ++i) {
            const QString word1 = QString::fromLatin1(kWords[i % 14]);
            // The second word moves on once per full turn of the first, which gives all 196 pairs.
            // Entry 15 takes index 1 for both: name "Sky Sky 15 HD", tvgId "skysky.15", group "TV
            // Shows | Reality".
            const QString word2 = QString::fromLatin1(kWords[(i / 14) % 14]);
            const QString name = QStringLiteral("%1 %2 %3 HD").arg(word1, word2).arg(i);
            // Entries take turns by i % 3, and the file extension below follows the same test:
            // live gets ts, movie and series get mkv.
            const char* kind = i % 3 == 0 ? "live" : (i % 3 == 1 ? "movie" : "series");
            list.push_back(ParsedEntry{
                name,
                QStringLiteral("http://provider-example.tv:8080/%1/user%2/pw%3/%4.%5")
                    .arg(QLatin1StringView(kind))
                    .arg(1000 + i % 7)
                    .arg(90000 + i % 13)
                    .arg(100000 + i)
                    .arg(i % 3 == 0 ? QStringLiteral("ts") : QStringLiteral("mkv")),
                QStringLiteral("https://logos.example-cdn.net/channels/%1-%2-%3.png")
                    .arg(word1.toLower(), word2.toLower())
                    .arg(i),
                QString::fromUtf8(kGroups[i % 16]),
                QStringLiteral("%1%2.%3").arg(word1.toLower(), word2.toLower()).arg(i % 1000),
            });
        }
        return list;
    }();
    return entries;
}

// Builds every record through one reused builder and marks them all live, whatever kind the
// entry's url carries. The records keep the order of parsedEntries().
QList<Channel> buildCatalogue()
{
    QList<Channel> channels;
    channels.reserve(kCatalogueSize);
    ChannelBuilder builder;
    for (const ParsedEntry& entry : parsedEntries()) {
        builder.reset()
            .set(ChannelText::id, QStringView(entry.tvgId))
            .set(ChannelText::name, QStringView(entry.name))
            .set(ChannelText::url, QStringView(entry.url))
            .set(ChannelText::logo, QStringView(entry.logo))
            .set(ChannelText::group, QStringView(entry.group))
            .set(ChannelText::tvgId, QStringView(entry.tvgId))
            .setContentType(ContentType::live);
        channels.append(builder.build());
    }
    return channels;
}

void BM_Build500kFromFields(benchmark::State& state)
{
    // Makes the entries before the clock starts; otherwise the first round would also pay for
    // generating them.
    parsedEntries();
    for (auto _ : state) {
        // The list dies at the end of each round, so the time covers freeing the records as well
        // as building them.
        QList<Channel> channels = buildCatalogue();
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueSize);
}
BENCHMARK(BM_Build500kFromFields)->Unit(benchmark::kMillisecond);

// The M3U road: id hash and content-type rules included.
void BM_Build500kFromM3U(benchmark::State& state)
{
    parsedEntries();
    for (auto _ : state) {
        QList<Channel> channels;
        channels.reserve(kCatalogueSize);
        ChannelBuilder builder;
        for (const ParsedEntry& entry : parsedEntries()) {
            // The views point into the static entries, so filling the attributes copies no text.
            const M3UAttributes attributes{.groupTitle = QStringView(entry.group),
                                           .tvgLogo = QStringView(entry.logo),
                                           .tvgId = QStringView(entry.tvgId)};
            channels.append(ChannelModel::fromM3U(entry.name, entry.url, attributes, builder));
        }
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueSize);
}
BENCHMARK(BM_Build500kFromM3U)->Unit(benchmark::kMillisecond);

// A detached copy: one reference-count increment per record.
void BM_Copy500kList(benchmark::State& state)
{
    const QList<Channel> channels = buildCatalogue();
    for (auto _ : state) {
        // QList shares its data on copy, so this line alone copies no records; detach() makes the
        // real copy because channels still holds the same data.
        QList<Channel> copy = channels;
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueSize);
}
BENCHMARK(BM_Copy500kList)->Unit(benchmark::kMillisecond);

// One film with text, numbers and lists filled in, so the JSON benchmarks meet each of these kinds
// of value. All three start from it, which keeps their figures comparable.
ChannelModel richRecord()
{
    return ChannelModel(ChannelFields{
        .id = QStringLiteral("743522781"),
        .name = QStringLiteral("Blade Runner 2049 (2017)"),
        .url = QStringLiteral("http://provider-example.tv:8080/movie/user/pw/123456.mkv"),
        .logo = QStringLiteral("https://logos.example-cdn.net/movies/123456.jpg"),
        .group = QStringLiteral("Movies | Sci-Fi"),
        .contentType = ContentType::vod,
        .description =
            QStringLiteral("Thirty years after the events of the first film, a new blade runner..."),
        .releaseYear = QStringLiteral("2017"),
        .rating = QStringLiteral("8.0"),
        .tmdbId = 335984,
        .tmdbPosterPath = QStringLiteral("/gajva2L0rPYkEWjzgFlBXCAVBE5.jpg"),
        .tmdbRating = 7.5,
        .tmdbVoteCount = 13000,
        .castJson = QStringList{QStringLiteral("Ryan Gosling"), QStringLiteral("Harrison Ford")},
        .genresJson = QStringList{QStringLiteral("Science Fiction"), QStringLiteral("Drama")},
    });
}

void BM_ToJsonObject(benchmark::State& state)
{
    const ChannelModel record = richRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(record.toJson());
}
BENCHMARK(BM_ToJsonObject);

void BM_ToJsonText(benchmark::State& state)
{
    const ChannelModel record = richRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(record.toJsonText());
}
BENCHMARK(BM_ToJsonText);

// Reading one record from the JSON object of the local stores.
void BM_FromJsonObject(benchmark::State& state)
{
    // The input is the output of toJson(), made once, so the loop measures reading alone.
    const QJsonObject json = richRecord().toJson();
    ChannelBuilder scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(ChannelModel::fromJson(json, scratch));
}
BENCHMARK(BM_FromJsonObject);

// Memory held per record: the block requested plus the list slot, and the same with the block
// rounded up to the heap chunk glibc's malloc takes for it on 64-bit (8-byte header, 16-byte steps).
void BM_BytesPerRecord(benchmark::State& state)
{
    const QList<Channel> channels = buildCatalogue();
    double requested = 0;
    double chunked = 0;
    for (auto _ : state) {
        // Cleared on each round so the totals cover one pass over the list, however many rounds
        // run.
        requested = 0;
        chunked = 0;
        for (const Channel& channel : channels) {
            const std::size_t size = channel.allocationSize();
            requested += double(size);
            // Adds the 8-byte header and rounds up to a multiple of 16, with 32 as the least: 104
            // bytes give 112, 105 give 128, and 8 would give 16 but counts as 32.
            chunked += double(std::max<std::size_t>(32, (size + 8 + 15) & ~std::size_t(15)));
        }
    }
    const double slot = sizeof(Channel);
    state.counters["requested_B"] = requested / kCatalogueSize + slot;
    state.counters["heap_chunk_B"] = chunked / kCatalogueSize + slot;
    // Takes the fixed part of the block and two bytes per slot off the average request, leaving
    // what the block holds beyond them; the list slot is not in this figure.
    state.counters["text_B"] =
        (requested / kCatalogueSize) - double(sizeof(detail::ChannelBlock)) - 2.0 * kChannelSlotCount;
}
// One pass is enough, since the counters are sums over a fixed list and not timings.
BENCHMARK(BM_BytesPerRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
