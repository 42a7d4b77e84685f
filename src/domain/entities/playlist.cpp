/*
 * Turns playlist kinds into their stored text and back, makes altered copies and assembles the
 * download address. Reading a kind compares against the text that writing produces, so a new kind
 * needs its own text in playlistTypeText() and a place in the loop of playlistTypeFromText().
 */
#include "domain/entities/playlist.h"

#include <QUrl>

namespace zuvelo {

QString playlistTypeText(PlaylistType type)
{
    return type == PlaylistType::xtreamCodes ? QStringLiteral("PlaylistType.xtreamCodes")
                                             : QStringLiteral("PlaylistType.m3u");
}

PlaylistType playlistTypeFromText(QStringView text)
{
    for (const auto type : {PlaylistType::m3u, PlaylistType::xtreamCodes}) {
        if (text == playlistTypeText(type))
            return type;
    }
    return PlaylistType::m3u;
}

Playlist Playlist::copyWith(std::optional<int> channelCount, std::optional<QDateTime> lastUpdated) const
{
    // Copying the whole object keeps the id and m_isModel, so the copy equals the original. An
    // empty argument cannot clear a stored value.
    Playlist copy = *this;
    if (channelCount)
        copy.m_fields.channelCount = channelCount;
    if (lastUpdated)
        copy.m_fields.lastUpdated = std::move(lastUpdated);
    return copy;
}

QString Playlist::getUrl() const
{
    if (m_fields.type == PlaylistType::m3u)
        return m_fields.m3uUrl.value_or(QString());
    // Encoded so that a "&", "#" or "+" in a user name or password cannot change the query.
    const auto encoded = [](const std::optional<QString>& value) {
        // Percent-encoding leaves only ASCII, so Latin-1 loses nothing: "a&b" becomes "a%26b".
        return QString::fromLatin1(QUrl::toPercentEncoding(value.value_or(QString())));
    };
    return m_fields.serverUrl.value_or(QString()) + QStringLiteral("/get.php?username=") +
           encoded(m_fields.username) + QStringLiteral("&password=") + encoded(m_fields.password) +
           QStringLiteral("&type=m3u_plus&output=ts");
}

}  // namespace zuvelo
