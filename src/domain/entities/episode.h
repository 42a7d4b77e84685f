#pragma once

#include "domain/entities/channel.h"

#include <QJsonObject>
#include <QString>

#include <memory>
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

    explicit Episode(Fields fields);
    // A playlist entry as an episode: its id, address and picture are the entry's own texts, read
    // from its record on access rather than copied out of it (a large playlist holds hundreds of
    // thousands of episodes, each shown seldom). No description, duration or release date.
    Episode(Channel record, QString title, int episodeNumber, int seasonNumber);

    QString id() const;
    const QString& title() const { return m_title; }
    QString url() const;
    int episodeNumber() const { return m_episodeNumber; }
    int seasonNumber() const { return m_seasonNumber; }
    std::optional<QString> thumbnail() const;
    std::optional<QString> description() const;
    std::optional<QString> duration() const;
    std::optional<QString> releaseDate() const;
    // The whole episode as fields.
    Fields fields() const;

    // An episode that stands for episodes not loaded yet.
    bool isPlaceholder() const;

    // The camelCase form of the series cache; the reader throws JsonReadError.
    static Episode fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    friend bool operator==(const Episode& a, const Episode& b);

private:
    // The texts of an episode that has no record, shared between its copies.
    struct Texts {
        QString id;
        QString url;
        std::optional<QString> thumbnail;
        std::optional<QString> description;
        std::optional<QString> duration;
        std::optional<QString> releaseDate;
    };

    Channel m_record;                      // the entry's record, when there are no texts
    std::shared_ptr<const Texts> m_texts;  // none for an episode made from a record
    QString m_title;
    int m_episodeNumber = 0;
    int m_seasonNumber = 0;
};

}  // namespace zuvelo
