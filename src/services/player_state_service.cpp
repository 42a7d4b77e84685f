#include "services/player_state_service.h"

#include "core/logging/log.h"
#include "domain/entities/content_type.h"
#include "platform/storage/value_cipher.h"
#include "services/navigation_state_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

namespace zuvelo {
namespace {

const QString kChannel = QStringLiteral("last_watched_channel");
const QString kPosition = QStringLiteral("last_playback_position");
const QString kTimestamp = QStringLiteral("last_playback_timestamp");
const QString kOwner = QStringLiteral("last_playback_user");

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error(std::string("not a text: ") + key);
    return value.toString();
}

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

bool PlayerStateService::ownedBy(const QString& userId) const
{
    return m_prefs.get<QString>(kOwner) == userId;
}

void PlayerStateService::savePlayerState(const QString& userId, const Channel& item, double positionSeconds)
{
    try {
        const auto type = item.contentType();
        const QJsonObject json{
            {"id", item.id()},
            {"name", item.name()},
            {"url", m_cipher->encrypt(item.url(), kChannel)},
            {"logo", textOrNull(item.logo())},
            {"group", textOrNull(item.group())},
            {"content_type", type ? QJsonValue(contentTypeFullName(*type)) : QJsonValue(QJsonValue::Null)},
            {"description", textOrNull(item.description())},
            {"release_year", textOrNull(item.releaseYear())},
            {"rating", textOrNull(item.rating())},
        };
        const qint64 seconds = qint64(std::trunc(positionSeconds));
        m_prefs.set(kOwner, userId);
        m_prefs.set(kChannel, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        m_prefs.set(kPosition, seconds);
        m_prefs.set(kTimestamp, qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           m_clock->now().time_since_epoch())
                                           .count()));
        qCDebug(lcPlayer).noquote() << QStringLiteral("💾 Player state saved: %1 at %2m %3s")
                                           .arg(item.name())
                                           .arg(seconds / 60)
                                           .arg(seconds % 60);
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to save player state:" << e.what();
    }
}

std::optional<PlayerStateService::State> PlayerStateService::getLastPlayerState(const QString& userId)
{
    try {
        const auto stored = m_prefs.get<QString>(kChannel);
        const auto position = m_prefs.get<qint64>(kPosition);
        const auto timestamp = m_prefs.get<qint64>(kTimestamp);
        if (!stored || !position || !timestamp || !ownedBy(userId))
            return std::nullopt;
        if (elapsedWhole(*m_clock, *timestamp, std::chrono::hours(1)) > kMaxAgeHours) {
            clearPlayerState();
            return std::nullopt;
        }
        if (*position < kMinimumPositionSeconds)
            return std::nullopt;

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (!document.isObject())
            throw std::runtime_error("the stored item is not a JSON object");
        const QJsonObject json = document.object();
        ChannelFields fields;
        fields.id = optionalText(json, "id").value_or(QString());
        fields.name = optionalText(json, "name").value_or(QStringLiteral("Unknown"));
        const auto url = optionalText(json, "url");
        fields.url =
            url ? (ValueCipher::isEncrypted(*url) ? m_cipher->decrypt(*url, kChannel) : *url) : QString();
        fields.logo = optionalText(json, "logo");
        fields.group = optionalText(json, "group");
        fields.contentType = parseContentType(optionalText(json, "content_type"));
        fields.description = optionalText(json, "description");
        fields.releaseYear = optionalText(json, "release_year");
        fields.rating = optionalText(json, "rating");
        return State{Channel(fields), int(*position), QDateTime::fromMSecsSinceEpoch(*timestamp)};
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to get last player state:" << e.what();
        return std::nullopt;
    }
}

bool PlayerStateService::wasRecentlyWatching(const QString& userId)
{
    try {
        const auto timestamp = m_prefs.get<qint64>(kTimestamp);
        return timestamp && ownedBy(userId) &&
               elapsedWhole(*m_clock, *timestamp, std::chrono::minutes(1)) < kRecentlyWatchingMinutes;
    } catch (const std::exception&) {
        return false;
    }
}

void PlayerStateService::clearPlayerState()
{
    try {
        m_prefs.remove(kChannel);
        m_prefs.remove(kPosition);
        m_prefs.remove(kTimestamp);
        m_prefs.remove(kOwner);
        qCDebug(lcPlayer) << "🗑️ Player state cleared";
    } catch (const std::exception& e) {
        qCWarning(lcPlayer).noquote() << "❌ Failed to clear player state:" << e.what();
    }
}

}  // namespace zuvelo
