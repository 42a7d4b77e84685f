#pragma once

#include <QString>

#include <optional>

namespace zuvelo {

// What the chunked reader's entry rules make of a playlist file.
struct M3uFileSummary {
    qint64 bytes = 0;
    qint64 lines = 0;  // non-blank lines
    qint64 entries = 0;
    qint64 live = 0;  // always 0: these rules never assign live
    qint64 vod = 0;
    qint64 series = 0;
    qint64 seriesGrouped = 0;      // series the episode names group into
    double parseMs = 0;            // opening, reading, decoding, splitting and parsing
    double groupMs = 0;            // grouping the episodes, after the parse
    std::optional<QString> error;  // the file could not be read
};

// Reads and parses the whole file (parseM3uFile()) and counts its entries; for the catalogue tool.
M3uFileSummary parseM3uFileForTool(const QString& path);

}  // namespace zuvelo
