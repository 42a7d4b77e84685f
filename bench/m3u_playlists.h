#pragma once

#include "iptv/catalogue_writer.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <random>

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

// A playlist of `items` entries as providers write them, about 220 bytes an entry: CRLF line
// ends, "#EXTVLCOPT" option lines after most headers, each header's attributes in a shuffled order,
// names in Latin, Cyrillic, Greek, Arabic and CJK scripts, one entry in five an episode. The same
// bytes for the same size; generated once per size.
inline const QByteArray& realisticPlaylist(qint64 items)
{
    static std::map<qint64, QByteArray> cache;
    QByteArray& body = cache[items];
    if (!body.isEmpty() || items == 0)
        return body;
    static constexpr std::array<const char*, 6> kNames{"News 24", "Первый канал", "Ελληνική",
                                                       "الجزيرة", "中央电视台",   "Ciné"};
    static constexpr std::array<const char*, 5> kGroups{"UK | News", "RU | Общие", "GR | Ταινίες",
                                                        "AR | أفلام", "Series | Drama"};
    static constexpr std::array<const char*, 5> kCountries{"GB", "RU", "GR", "SA", "CN"};
    std::mt19937_64 random(42);
    body.reserve(items * 220);
    std::array<QByteArray, 5> attributes;
    for (qint64 i = 0; i < items; ++i) {
        const std::size_t kind = std::size_t(random() % kNames.size());
        const bool episode = i % 5 == 4;
        const QByteArray number = QByteArray::number(100000 + i);
        QByteArray name = kNames[kind];
        name += episode ? " S0" + QByteArray::number(i % 9 + 1) + "E" + QByteArray::number(i % 24 + 1)
                        : " " + number;
        attributes[0] = "tvg-id=\"" + (i % 3 == 0 ? QByteArray() : "ch" + number + ".tv") + '"';
        attributes[1] = "tvg-name=\"" + name + '"';
        attributes[2] = "tvg-logo=\"http://img.tv/l/" + number + ".png\"";
        attributes[3] = QByteArray("group-title=\"") + kGroups[episode ? 4 : kind % 4] + '"';
        attributes[4] = QByteArray("tvg-country=\"") + kCountries[kind % kCountries.size()] + '"';
        std::shuffle(attributes.begin(), attributes.end(), random);
        body += "#EXTINF:-1";
        for (const QByteArray& attribute : attributes)
            if (i % 2 == 0 || !attribute.startsWith("tvg-country"))  // half the entries have no country
                body += ' ' + attribute;
        body += ',' + name + "\r\n";
        if (i % 2 == 0)
            body += "#EXTVLCOPT:http-user-agent=VLC/3.0\r\n";
        if (i % 8 == 1)
            body += "#EXTVLCOPT:http-referrer=http://tv.example/\r\n";
        body +=
            "http://tv.example/" + QByteArray(episode ? "series" : "movie") + "/u/p/" + number + ".mkv\r\n";
    }
    return body;
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); 0 where there is none.
inline qint64 statusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Restarts the process's peak resident size (VmHWM) from its current one.
inline void resetPeakMemory()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

}  // namespace zuvelo::bench
