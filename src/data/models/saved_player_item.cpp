/*
 * Writes the few channel fields needed to resume playback and rebuilds a Channel from them. Both
 * directions use the same nine keys, and channel fields outside them do not survive the round
 * trip. The address takes its own path: the writer gets the stored form from the caller, and the
 * reader passes it through readUrl.
 */
#include "data/models/saved_player_item.h"

#include "core/utils/json_text_writer.h"
#include "domain/entities/content_type.h"

#include <stdexcept>
#include <string>

namespace zuvelo {

namespace {

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Checked explicitly because QJsonValue::toString() answers a number or an object with an
    // empty string, which would hide the wrong type.
    if (!value.isString())
        throw std::runtime_error(std::string("not a text: ") + key);
    return value.toString();
}

// Expects the prefixed form in any case: "ContentType.VOD" gives vod, while a bare "vod" or an
// unknown text gives none and does not throw.
std::optional<ContentType> parseContentType(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString lower = text->toLower();
    if (lower == QLatin1StringView("contenttype.live"))
        return ContentType::live;
    if (lower == QLatin1StringView("contenttype.vod"))
        return ContentType::vod;
    if (lower == QLatin1StringView("contenttype.series"))
        return ContentType::series;
    return std::nullopt;
}

}  // namespace

QByteArray savedPlayerItemJson(const Channel& item, const QString& storedUrl)
{
    const auto type = item.contentType();
    // Written key by key: QJsonDocument would sort the keys, and the record has its own order.
    QByteArray text;
    json::TextWriter out(text);
    // Writes a key and its value together, so that the two cannot get out of step.
    const auto field = [&out](const char* key, const QJsonValue& value) {
        out.key(QUtf8StringView(key));
        out.value(value);
    };
    out.beginObject();
    field("id", item.id());
    field("name", item.name());
    // item.url() is deliberately left out of the text; only the form handed in by the caller is
    // stored.
    field("url", storedUrl);
    field("logo", textOrNull(item.logo()));
    field("group", textOrNull(item.group()));
    field("content_type", type ? QJsonValue(contentTypeFullName(*type)) : QJsonValue(QJsonValue::Null));
    field("description", textOrNull(item.description()));
    field("release_year", textOrNull(item.releaseYear()));
    field("rating", textOrNull(item.rating()));
    out.endObject();
    return text;
}

Channel channelFromSavedPlayerItem(const QJsonObject& json,
                                   const std::function<QString(const QString&)>& readUrl)
{
    ChannelFields fields;
    fields.id = optionalText(json, "id").value_or(QString());
    fields.name = optionalText(json, "name").value_or(QStringLiteral("Unknown"));
    const auto url = optionalText(json, "url");
    // readUrl is called only when the key holds a text, an empty one included, and must then be
    // callable; whatever it throws reaches the caller.
    fields.url = url ? readUrl(*url) : QString();
    fields.logo = optionalText(json, "logo");
    fields.group = optionalText(json, "group");
    fields.contentType = parseContentType(optionalText(json, "content_type"));
    fields.description = optionalText(json, "description");
    fields.releaseYear = optionalText(json, "release_year");
    fields.rating = optionalText(json, "rating");
    return Channel(fields);
}

}  // namespace zuvelo
