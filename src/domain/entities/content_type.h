#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace zuvelo {

// The kind of a catalogue item. The numeric values are stored.
enum class ContentType : std::uint8_t { live = 0, vod = 1, series = 2 };

// "live", "vod", "series": the form of the channel JSON.
QString contentTypeName(ContentType type);
// The JSON form back; any other text is no kind.
std::optional<ContentType> contentTypeFromName(QStringView name);
// "ContentType." followed by the name: the form the player state stores.
QString contentTypeFullName(ContentType type);

}  // namespace zuvelo
