// Decoding a 100k-row get_vod_streams reply into Channel records: our simdjson road against the
// same mapping through QJsonDocument, and against simdjson's bare parse of the same bytes (alone,
// and in alternating pairs with the decode: the ratio that must stay within 1.25).
#include "data/services/xtream/xtream_list_decoder.h"
#include "domain/entities/channel_builder.h"

#include "iptv/catalogue_writer.h"
#include "paired_ratio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace zuvelo;

namespace {

// Sizes the generated catalogue and is also the item count decodeVodReply reports per iteration.
// The benchmark names spell out 100k on their own, so they have to change along with it.
constexpr qint64 kVodRows = 100'000;

// A generated panel reply of kVodRows movies, with simdjson's padding already reserved.
const QByteArray& vodReply()
{
    // Built once, on the first call, and shared by the benchmarks below, so the roads they compare
    // read the same bytes. Callers fetch it ahead of their timed loop, which keeps the generation
    // out of the figures.
    static const QByteArray body = [] {
        // Integer arithmetic gives 1'000'000 / 3 + 1 = 333'334, and three tenths of that is just
        // over 100'000. The order of the operations matters: 10 / 3 taken first would be 3 and
        // leave the catalogue at 300'001.
        const auto catalogue = std::make_shared<const devstack::Catalogue>(kVodRows * 10 / 3 + 1, 42);
        devstack::CatalogueAddresses addresses{"http://panel.example:8080", "http://img.example/tmdb", "user",
                                               "pass"};
        auto source = devstack::makeXtreamListSource(catalogue, devstack::XtreamList::VodStreams, addresses);
        QByteArray out = devstack::readAll(*source);
        // reserve() grows the capacity and leaves size() alone, so the padding is room behind the
        // text and not part of it.
        out.reserve(out.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        return out;
    }();
    return body;
}

// Has to name the same server and account as the URL prefix written out in mapWithQJsonDocument,
// or the two roads build different records.
const XtreamStreamBase kBase{"http://panel.example:8080", "user", "pass"};

// The movie mapping written the plain way, row by row through QJsonObject.
QList<Channel> mapWithQJsonDocument(const QByteArray& body)
{
    // A body that does not parse gives a null document, whose array is empty, so the result is
    // then an empty list and not an error.
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    QList<Channel> out;
    out.reserve(rows.size());
    ChannelBuilder builder;
    // Accepts a string or a number (7.5 becomes "7.5"). Null, booleans, arrays, objects and
    // missing keys give nullopt, which is what lets the value_or defaults below apply; an empty
    // string counts as a value and does not.
    const auto text = [](const QJsonValue& v) -> std::optional<QString> {
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return std::nullopt;
    };
    // Splits at commas and drops blank pieces: "Drama, , Action" becomes Drama and Action. A text
    // of nothing but commas gives an empty list, not nullopt.
    const auto list = [](const std::optional<QString>& v) -> std::optional<QStringList> {
        if (!v || v->isEmpty())
            return std::nullopt;
        QStringList items;
        for (const QString& piece : v->split(u','))
            if (const QString t = piece.trimmed(); !t.isEmpty())
                items.append(t);
        return items;
    };
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString id = text(row[u"stream_id"]).value_or(QString());
        builder.reset();
        // A QStringView does not own its text. fullId and url last to the end of the row, but the
        // temporaries in the other set calls are gone after their statement, so the builder must
        // be done with a view once set returns.
        const QString fullId = QStringLiteral("vod_") + id;
        builder.set(ChannelText::id, QStringView(fullId));
        builder.set(ChannelText::name,
                    QStringView(text(row[u"name"]).value_or(QStringLiteral("Unknown Movie"))));
        const QString url = QStringLiteral("http://panel.example:8080/movie/user/pass/") + id + u'.' +
                            text(row[u"container_extension"]).value_or(QStringLiteral("mp4"));
        builder.set(ChannelText::url, QStringView(url));
        builder.set(ChannelText::logo, QStringView(text(row[u"stream_icon"]).value_or(QString())));
        builder.set(ChannelText::group,
                    QStringView(text(row[u"category_name"]).value_or(QStringLiteral("Movies"))));
        const auto plot = text(row[u"plot"]);
        builder.setOptional(ChannelText::description, plot).setOptional(ChannelText::tmdbOverview, plot);
        const auto released = text(row[u"releasedate"]);
        // "2019-05-04" gives "2019"; a date shorter than four characters gives no year. The four
        // characters are not checked to be digits.
        builder.setOptional(ChannelText::releaseYear, released && released->size() >= 4
                                                          ? std::optional(released->left(4))
                                                          : std::nullopt);
        const auto rating = text(row[u"rating"]);
        builder.setOptional(ChannelText::rating, rating);
        bool ok = false;
        const double number = rating ? rating->toDouble(&ok) : 0;
        builder.setTmdbRating(ok ? std::optional(number) : std::nullopt);
        const auto cast = text(row[u"cast"]);
        builder.setOptional(ChannelText::cast, cast)
            .setOptional(ChannelText::director, text(row[u"director"]));
        builder.setList(ChannelText::castJson, list(cast))
            .setList(ChannelText::genresJson, list(text(row[u"genre"])));
        // toInt overwrites the ok left by the rating. A missing id becomes an empty text, which
        // fails the conversion and leaves the id unset.
        const int tmdb = text(row[u"tmdb"]).value_or(QString()).toInt(&ok);
        builder.setTmdbId(ok ? std::optional(tmdb) : std::nullopt);
        builder.setPremium(true).setContentType(ContentType::vod);
        out.append(builder.build());
    }
    return out;
}

// One road from the reply's bytes to the records; freeing 100k records is not part of it.
template <typename Decode> void decodeVodReply(benchmark::State& state, Decode decode)
{
    const QByteArray& body = vodReply();
    for (auto _ : state) {
        QList<Channel> channels = decode(body);
        benchmark::DoNotOptimize(channels.data());
        // Emptying the list here frees the records while the clock stands still; left to the end
        // of the loop body, their destruction would be timed.
        state.PauseTiming();
        channels = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.SetItemsProcessed(state.iterations() * kVodRows);
}

void BM_XtreamVod100k_Decode(benchmark::State& state)
{
    decodeVodReply(state,
                   [](const QByteArray& body) { return decodeXtreamList(XtreamListKind::vod, body, kBase); });
}
// Wall time is used because the library's default, CPU time, covers the benchmark's own thread and
// would miss work handed to other threads.
BENCHMARK(BM_XtreamVod100k_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamVod100k_QJsonDocument(benchmark::State& state)
{
    decodeVodReply(state, mapWithQJsonDocument);
}
BENCHMARK(BM_XtreamVod100k_QJsonDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XtreamVod100k_SimdjsonBareParse(benchmark::State& state)
{
    const QByteArray& body = vodReply();
    simdjson::dom::parser parser;
    // The decode keeps its parsers from one reply to the next; a first parse here, untimed, faults
    // this one's buffers in likewise instead of counting that in the mean.
    simdjson::dom::element warm;
    // The false tells simdjson that the buffer already has its padding, so it makes no padded
    // copy; vodReply's reserve is what makes that true. After SkipWithError the loop below does
    // not run.
    if (parser.parse(body.constData(), std::size_t(body.size()), false).get(warm) != simdjson::SUCCESS)
        state.SkipWithError("the reply does not parse");
    for (auto _ : state) {
        simdjson::dom::element root;
        const auto error = parser.parse(body.constData(), std::size_t(body.size()), false).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_XtreamVod100k_SimdjsonBareParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode and the bare parse of the same bytes (on one thread, its parser kept), pair by pair.
void BM_XtreamVod100k_DecodeOverBareParse(benchmark::State& state)
{
    const QByteArray& body = vodReply();
    simdjson::dom::parser parser;
    // Declared outside the callables so that the decode step fills it and the freeing is a step of
    // its own.
    QList<Channel> channels;
    bench::PairedRatio pairs;
    pairs.measure(
        state,
        [&] {
            channels = decodeXtreamList(XtreamListKind::vod, body, kBase);
            benchmark::DoNotOptimize(channels.data());
        },
        [&] { channels = {}; },
        [&] {
            simdjson::dom::element root;
            const auto error = parser.parse(body.constData(), std::size_t(body.size()), false).get(root);
            benchmark::DoNotOptimize(error);
            benchmark::DoNotOptimize(root);
        });
    pairs.report(state, "decode", "bare_parse");
}
// The count is fixed at 21 because the library would otherwise choose one from the elapsed time.
BENCHMARK(BM_XtreamVod100k_DecodeOverBareParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

}  // namespace
