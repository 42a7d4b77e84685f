// catalogue-tool: writes generated catalogues for benchmarks and manual tests.
//   catalogue-tool generate --items N [--seed S] --out DIR [--provider URL] [--images URL]
//                           [--user U] [--password P]
//   catalogue-tool parse m3u|xtream FILE
//     parses a file with the app's own parsers and prints one line per content type with its
//     item count, then the parse time in milliseconds; for measuring real files by hand.
//   catalogue-tool search FILE QUERY
//     loads an M3U playlist with the app's parser and runs the in-memory relevance search on it:
//     prints the items loaded, the number of results, the time the search index took to build
//     (once per catalogue) and the time of the first search and of the ones after it, in
//     milliseconds.
#include "catalogue_writer.h"
#include "data/services/m3u/m3u_file_parse.h"
#include "data/services/m3u/m3u_file_summary.h"
#include "data/services/xtream/xtream_file_summary.h"
#include "domain/search/local_search_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using zuvelo::devstack::Catalogue;
using zuvelo::devstack::CatalogueAddresses;

int usage()
{
    std::fputs(
        "usage: catalogue-tool generate --items N [--seed S] --out DIR [--provider URL] [--images URL]\n"
        "                               [--user U] [--password P]\n"
        "       catalogue-tool parse m3u|xtream FILE\n"
        "       catalogue-tool search FILE QUERY\n",
        stderr);
    return 2;
}

// "--name value" pairs after the subcommand; nullopt when one is malformed.
std::optional<std::map<QString, QString>> options(const QStringList& args)
{
    std::map<QString, QString> out;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!args[i].startsWith(QLatin1String("--")) || i + 1 >= args.size())
            return std::nullopt;
        out[args[i].mid(2)] = args[i + 1];
    }
    return out;
}

int generate(const QStringList& args)
{
    const auto opts = options(args);
    if (!opts || !opts->contains(QStringLiteral("items")) || !opts->contains(QStringLiteral("out")))
        return usage();
    const auto value = [&](const char* key, const char* fallback) {
        const auto it = opts->find(QString::fromLatin1(key));
        return it == opts->end() ? QString::fromLatin1(fallback) : it->second;
    };
    bool itemsOk = false;
    bool seedOk = false;
    const qint64 items = value("items", "").toLongLong(&itemsOk);
    const quint64 seed = value("seed", "42").toULongLong(&seedOk);
    if (!itemsOk || !seedOk || items < 0) {
        std::fputs("catalogue-tool: --items and --seed take non-negative whole numbers\n", stderr);
        return 2;
    }
    const CatalogueAddresses addresses{
        value("provider", "http://127.0.0.1:54322").toUtf8(),
        value("images", "http://127.0.0.1:54321/tmdb").toUtf8(),
        value("user", "demo").toUtf8(),
        value("password", "demo123").toUtf8(),
    };

    QElapsedTimer timer;
    timer.start();
    const auto catalogue = std::make_shared<const Catalogue>(items, seed);
    if (const auto error = writeCatalogueFiles(catalogue, addresses, value("out", ""))) {
        std::fprintf(stderr, "catalogue-tool: %s\n", qPrintable(*error));
        return 1;
    }
    std::printf(
        "%lld items (%lld live, %lld movies, %lld episodes in %lld series) written to %s in %lld ms\n",
        static_cast<long long>(catalogue->items()), static_cast<long long>(catalogue->liveCount()),
        static_cast<long long>(catalogue->movieCount()), static_cast<long long>(catalogue->episodeCount()),
        static_cast<long long>(catalogue->seriesCount()), qPrintable(value("out", "")),
        static_cast<long long>(timer.elapsed()));
    return 0;
}

int parse(const QStringList& args)
{
    if (args.size() != 2 || (args[0] != QLatin1String("m3u") && args[0] != QLatin1String("xtream")))
        return usage();
    qint64 live = 0, vod = 0, series = 0, grouped = 0;
    double ms = 0;
    QString error;
    if (args[0] == QLatin1String("m3u")) {
        const auto summary = zuvelo::parseM3uFileForTool(args[1]);
        live = summary.live, vod = summary.vod, series = summary.series, ms = summary.parseMs;
        grouped = summary.seriesGrouped;
        error = summary.error.value_or(QString());
    } else {
        const auto summary = zuvelo::parseXtreamFileForTool(args[1]);
        live = summary.live, vod = summary.vod, series = summary.series, ms = summary.parseMs;
        grouped = summary.seriesGrouped;
        error = summary.error;
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "catalogue-tool: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("live %lld\nvod %lld\nseries %lld\nseries grouped %lld\n%.1f ms\n", live, vod, series,
                grouped, ms);
    return 0;
}

int search(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    const zuvelo::M3uParsedFile file = zuvelo::parseM3uFile(args[0]);
    if (file.error) {
        std::fprintf(stderr, "catalogue-tool: %s\n", qPrintable(*file.error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const zuvelo::LocalSearchIndex index(file.parsed.channels);
    const double indexMs = double(timer.nsecsElapsed()) / 1e6;
    // The first search, then the median of five more (caches warm, as when the user types on).
    std::vector<double> times;
    qsizetype results = 0;
    for (int run = 0; run < 6; ++run) {
        timer.restart();
        results = index.search(args[1]).size();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double first = times.front();
    std::sort(times.begin() + 1, times.end());
    std::printf("items %lld\nresults %lld\nindex %.1f ms (%.1f MiB)\nsearch %.2f ms (then %.2f ms)\n",
                static_cast<long long>(index.items().size()), static_cast<long long>(results), indexMs,
                double(index.extraBytes()) / (1 << 20), first, times[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const std::map<QString, std::function<int(const QStringList&)>> commands{
        {QStringLiteral("generate"), generate},
        {QStringLiteral("parse"), parse},
        {QStringLiteral("search"), search},
    };
    const auto command = commands.find(args.takeFirst());
    return command == commands.end() ? usage() : command->second(args);
}
