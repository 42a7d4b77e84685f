#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// One episode of a series. Equal to another episode with the same id.
class Episode {
public:
    struct Fields {
        QString id;
        QString title;
        QString url;
        int episodeNumber = 0;
        int seasonNumber = 0;
        std::optional<QString> thumbnail;
        std::optional<QString> description;
        std::optional<QString> duration;
        std::optional<QString> releaseDate;
    };

    explicit Episode(Fields fields) : m_fields(std::move(fields)) {}

    const QString& id() const { return m_fields.id; }
    const QString& title() const { return m_fields.title; }
    const QString& url() const { return m_fields.url; }
    int episodeNumber() const { return m_fields.episodeNumber; }
    int seasonNumber() const { return m_fields.seasonNumber; }
    const std::optional<QString>& thumbnail() const { return m_fields.thumbnail; }
    const std::optional<QString>& description() const { return m_fields.description; }
    const std::optional<QString>& duration() const { return m_fields.duration; }
    const std::optional<QString>& releaseDate() const { return m_fields.releaseDate; }
    const Fields& fields() const { return m_fields; }

    // An episode that stands for episodes not loaded yet.
    bool isPlaceholder() const { return m_fields.id.startsWith(QLatin1StringView("placeholder_")); }

    // The camelCase form of the series cache; the reader throws JsonReadError.
    static Episode fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    friend bool operator==(const Episode& a, const Episode& b) { return a.m_fields.id == b.m_fields.id; }

private:
    Fields m_fields;
};

}  // namespace zuvelo
