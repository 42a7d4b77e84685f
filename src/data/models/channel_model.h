#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/channel_builder.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace zuvelo {

namespace json {
class TextWriter;
}

// The attributes of one M3U entry that a channel takes, as the M3U reader found them, as UTF-16
// (M3UAttributes) or UTF-8 (M3UAttributesUtf8) views.
template <typename View> struct BasicM3UAttributes {
    std::optional<View> groupTitle;   // "group-title"
    std::optional<View> tvgLogo;      // "tvg-logo"
    std::optional<View> tvgId;        // "tvg-id"
    std::optional<View> tvgLanguage;  // "tvg-language"
    std::optional<View> tvgCountry;   // "tvg-country"
};
using M3UAttributes = BasicM3UAttributes<QStringView>;
using M3UAttributesUtf8 = BasicM3UAttributes<QUtf8StringView>;

// A Channel with its outside forms: the snake_case JSON of the local stores and caches, and the
// mapping of one M3U entry. Holds no data of its own; a ChannelModel never equals a plain Channel.
class ChannelModel : public Channel {
public:
    ChannelModel();
    explicit ChannelModel(const ChannelFields& fields);
    // The builder's fields as a model record.
    explicit ChannelModel(const ChannelBuilder& builder);

    // Reads the JSON object; absent or null keys take their defaults, a present key of another
    // JSON type throws JsonReadError. The scratch overload reuses a builder across many reads.
    static ChannelModel fromJson(const QJsonObject& json);
    static ChannelModel fromJson(const QJsonObject& json, ChannelBuilder& scratch);
    // All 27 keys, null for none. QJsonObject keeps no key order; toJsonText/writeJson do.
    QJsonObject toJson() const;
    // compact leaves out every key whose value the reader also gives for a missing key (none,
    // false), except id, name and url; fromJson reads either form back to the same record.
    enum class JsonForm : std::uint8_t { full, compact };
    void writeJson(json::TextWriter& writer, JsonForm form = JsonForm::full) const;
    QByteArray toJsonText() const;
    // The JSON keys in their written order.
    static const QList<QLatin1StringView>& jsonKeys();

    static ChannelModel fromEntity(const Channel& channel);
    Channel toEntity() const;

    // One M3U entry. The id is the stable hash of the url, the kind follows detectContentType.
    static ChannelModel fromM3U(QStringView name, QStringView url, const QHash<QString, QString>& attributes);
    static ChannelModel fromM3U(QStringView name, QStringView url, const M3UAttributes& attributes,
                                ChannelBuilder& scratch);
    // The same from UTF-8 text, for readers that keep the playlist's bytes.
    static ChannelModel fromM3U(QUtf8StringView name, QUtf8StringView url,
                                const M3UAttributesUtf8& attributes, ChannelBuilder& scratch);
    // series, then vod, then live, by the tests on the url, the name and the group, ignoring case.
    static ContentType detectContentType(QStringView name, QStringView url, QStringView group);

    ChannelModel copyWith(std::optional<ContentType> contentType = std::nullopt,
                          std::optional<int> episodeCount = std::nullopt,
                          std::optional<int> seasonCount = std::nullopt) const;

private:
    explicit ChannelModel(Channel record) : Channel(std::move(record)) {}
};

}  // namespace zuvelo

static_assert(sizeof(zuvelo::ChannelModel) == sizeof(zuvelo::Channel),
              "a ChannelModel holds no data of its own");

Q_DECLARE_TYPEINFO(zuvelo::ChannelModel, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(zuvelo::ChannelModel)
