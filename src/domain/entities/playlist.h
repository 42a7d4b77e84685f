#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace zuvelo {

// The kind of a saved playlist source. The text form ("PlaylistType." and the name) is stored.
enum class PlaylistType { m3u = 0, xtreamCodes = 1 };
QString playlistTypeText(PlaylistType type);
// The first type whose text form equals the text; m3u when none does.
PlaylistType playlistTypeFromText(QStringView text);

// A saved playlist source: an M3U address or an Xtream Codes account. Equal to another playlist
// of the same kind (Playlist or PlaylistModel) with the same id.
class Playlist {
public:
    struct Fields {
        QString id;
        QString name;
        PlaylistType type = PlaylistType::m3u;
        std::optional<QString> m3uUrl;
        std::optional<QString> serverUrl;
        std::optional<QString> username;
        std::optional<QString> password;
        QDateTime createdAt;
        std::optional<QDateTime> lastUpdated;
        std::optional<int> channelCount;
        bool isActive = true;
    };

    explicit Playlist(Fields fields) : m_fields(std::move(fields)) {}

    const QString& id() const { return m_fields.id; }
    const QString& name() const { return m_fields.name; }
    PlaylistType type() const { return m_fields.type; }
    const std::optional<QString>& m3uUrl() const { return m_fields.m3uUrl; }
    const std::optional<QString>& serverUrl() const { return m_fields.serverUrl; }
    const std::optional<QString>& username() const { return m_fields.username; }
    const std::optional<QString>& password() const { return m_fields.password; }
    const QDateTime& createdAt() const { return m_fields.createdAt; }
    const std::optional<QDateTime>& lastUpdated() const { return m_fields.lastUpdated; }
    const std::optional<int>& channelCount() const { return m_fields.channelCount; }
    bool isActive() const { return m_fields.isActive; }
    const Fields& fields() const { return m_fields; }

    // A copy (of the same kind) in which each given value replaces the stored one.
    Playlist copyWith(std::optional<int> channelCount = std::nullopt,
                      std::optional<QDateTime> lastUpdated = std::nullopt) const;

    // The address to download the playlist from. For Xtream Codes: the server, "/get.php?username=",
    // the user, "&password=", the password, "&type=m3u_plus&output=ts", with user and password
    // percent-encoded; for M3U the address, or the empty text. Carries the password: never log it.
    QString getUrl() const;

    friend bool operator==(const Playlist& a, const Playlist& b)
    {
        return a.m_isModel == b.m_isModel && a.m_fields.id == b.m_fields.id;
    }

protected:
    Playlist(Fields fields, bool isModel) : m_fields(std::move(fields)), m_isModel(isModel) {}

private:
    Fields m_fields;
    bool m_isModel = false;
};

}  // namespace zuvelo
