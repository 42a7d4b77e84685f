#pragma once

#include "domain/entities/channel.h"

#include <QByteArray>
#include <QList>

namespace zuvelo {

// The per-user item cache as one JSON text: an array of channel objects in the ChannelModel form.
// Both directions are meant for a worker thread; the reader decodes with simdjson and maps large
// arrays on several threads.
QByteArray encodeChannelCache(const QList<Channel>& channels);

// Reads the text under the same rules as ChannelModel::fromJson (absent or null keys take their
// defaults, a key of another JSON type fails the whole read). The records come back as plain
// Channel records, in stored order. Throws JsonReadError when the text is not a JSON array of
// such objects.
QList<Channel> decodeChannelCache(QByteArray text);

}  // namespace zuvelo
