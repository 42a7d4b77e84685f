#pragma once

#include "iptv/catalogue_writer.h"

#include <QByteArray>

#include <map>
#include <memory>

namespace zuvelo::bench {

// The addresses generated playlists carry in the M3U benchmarks.
inline devstack::CatalogueAddresses m3uBenchAddresses(const QByteArray& providerBase)
{
    return {providerBase, "http://127.0.0.1:54321/tmdb", "bench", "bench1"};
}

// The stand-in's M3U playlist of `items` entries, generated once per size.
inline const QByteArray& generatedPlaylist(qint64 items,
                                           const QByteArray& providerBase = "http://127.0.0.1:54322")
{
    static std::map<std::pair<qint64, QByteArray>, QByteArray> cache;
    QByteArray& body = cache[{items, providerBase}];
    if (body.isEmpty()) {
        auto catalogue = std::make_shared<const devstack::Catalogue>(items, 42);
        auto source = devstack::makeM3uSource(catalogue, m3uBenchAddresses(providerBase));
        body = devstack::readAll(*source);
    }
    return body;
}

}  // namespace zuvelo::bench
