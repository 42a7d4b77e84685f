#pragma once

#include "domain/entities/channel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zuvelo {

// The per-user item cache as one JSON text: an array of channel objects in the ChannelModel form,
// written compact (keys of absent values left out; caches written with nulls read the same). Both
// directions are meant for a worker thread; the reader decodes with simdjson and maps large
// arrays on several threads.
QByteArray encodeChannelCache(const QList<Channel>& channels);

// Reads the text under the same rules as ChannelModel::fromJson (absent or null keys take their
// defaults, a key of another JSON type fails the whole read). The records come back as plain
// Channel records, in stored order. Throws JsonReadError when the text is not a JSON array of
// such objects.
QList<Channel> decodeChannelCache(QByteArray text);

// How an item list is stored under one key. A short list is one JSON array (the form above). A
// long one is split so that a load can read and decode its pieces on several threads: the key
// holds a small manifest object, and piece i (kChannelCachePieceItems items) is stored under
// channelCachePieceKey(key, i) as an object carrying the manifest's random generation, so a
// piece of another save is never taken for one of this save.
constexpr qsizetype kChannelCachePieceItems = 2048;

// Encodes a list in that form: hands each piece's text to `store` in order as it is made (none
// for a short list) and answers the text for the key. A few pieces are made at a time, on several
// threads, so the text of a long list is never in memory whole.
using ChannelCachePieceWriter = std::function<void(qsizetype index, const QByteArray& text)>;
QByteArray encodeStoredChannelCache(const QList<Channel>& channels, const ChannelCachePieceWriter& store);

QString channelCachePieceKey(const QString& key, qsizetype index);

// Reads the text under the index-th piece key into text (reusing its capacity) with room for
// simdjson's padding past its size; false when there is none. reader, from 0 up to the number of
// reading threads, names the calling thread: calls with one reader come from one thread, so a
// caller can keep one database connection for each.
using ChannelCachePieceReader = std::function<bool(std::size_t reader, qsizetype index, QByteArray& text)>;

// Reads a stored list from the text under its key (the older single-array form included), reading
// and decoding the pieces on several threads. Texts with simdjson's padding past their size are
// parsed in place. Throws JsonReadError as decodeChannelCache does, and when a piece is missing or
// of another save.
QList<Channel> decodeStoredChannelCache(QByteArray head, const ChannelCachePieceReader& readPiece);

}  // namespace zuvelo
