#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zuvelo::devstack {

// Where the generated addresses point and whose account the stream URLs carry.
struct CatalogueAddresses {
    QByteArray providerBase; // "http://127.0.0.1:54322": stream URLs in playlists
    QByteArray imageBase;    // "http://127.0.0.1:54321/tmdb": logos and posters
    QByteArray user;
    QByteArray password;
    QByteArray liveExtension = "ts"; // of live stream URLs in playlists ("ts" or "m3u8")
};

// A body produced piece by piece, so a catalogue of hundreds of thousands of rows is never held
// whole: the HTTP side pulls a piece whenever the socket has drained, the file writer pulls
// until the end.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // Appends the next part of the body to `out`, at least `want` bytes unless the body ends
    // first. Answers false once the whole body has been appended.
    virtual bool fill(QByteArray& out, qsizetype want) = 0;
};

enum class XtreamList { LiveCategories, LiveStreams, VodCategories, VodStreams, SeriesCategories, Series };

// The whole catalogue as an extended M3U playlist ("#EXTM3U", then one "#EXTINF:-1 ..." header
// and one stream URL per item: live channels, then movies, then episodes).
std::unique_ptr<ChunkSource> makeM3uSource(std::shared_ptr<const Catalogue> catalogue,
                                           CatalogueAddresses addresses);

// One player_api.php list as a JSON array, optionally only the rows of one category.
std::unique_ptr<ChunkSource> makeXtreamListSource(std::shared_ptr<const Catalogue> catalogue, XtreamList list,
                                                  CatalogueAddresses addresses,
                                                  std::optional<int> categoryId = std::nullopt);

// The get_series_info answer of one series: seasons, info and episodes by season.
QByteArray xtreamSeriesInfo(const Catalogue& catalogue, const SeriesItem& series,
                            const CatalogueAddresses& addresses);

// A body that is already whole.
std::unique_ptr<ChunkSource> makeFixedSource(QByteArray body);

QByteArray readAll(ChunkSource& source);

// Writes playlist.m3u, the six player_api.php lists (live_categories.json, live_streams.json,
// vod_categories.json, vod_streams.json, series_categories.json, series.json) and
// series_info_1.json into `dir`, which is created when missing. An error text on failure.
std::optional<QString> writeCatalogueFiles(std::shared_ptr<const Catalogue> catalogue,
                                           const CatalogueAddresses& addresses, const QString& dir);

} // namespace zuvelo::devstack
