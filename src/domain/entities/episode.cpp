/*
 * Keeps an episode's texts in one of two places: a shared block of its own, or the playlist record
 * it was made from. The constructor used settles which, and a null m_texts is what marks an
 * episode backed by a record. The text accessors branch on that pointer, while the title and the
 * two numbers are stored directly in both forms. fields() and toJson() read through the accessors,
 * so both forms come out alike, and fromJson() yields an episode with texts of its own.
 */
#include "domain/entities/episode.h"

#include "core/utils/json_fields.h"

#include <QByteArrayView>

namespace zuvelo {

// m_texts is set even when every text is empty, so the accessors never fall back to m_record,
// which stays default-constructed here.
Episode::Episode(Fields fields)
    : m_texts(std::make_shared<const Texts>(Texts{
          .id = std::move(fields.id),
          .url = std::move(fields.url),
          .thumbnail = std::move(fields.thumbnail),
          .description = std::move(fields.description),
          .duration = std::move(fields.duration),
          .releaseDate = std::move(fields.releaseDate),
      })),
      m_title(std::move(fields.title)),
      m_episodeNumber(fields.episodeNumber),
      m_seasonNumber(fields.seasonNumber)
{}

Episode::Episode(Channel record, QString title, int episodeNumber, int seasonNumber)
    : m_record(std::move(record)),
      m_title(std::move(title)),
      m_episodeNumber(episodeNumber),
      m_seasonNumber(seasonNumber)
{}

QString Episode::id() const
{
    return m_texts ? m_texts->id : m_record.id();
}

QString Episode::url() const
{
    return m_texts ? m_texts->url : m_record.url();
}

std::optional<QString> Episode::thumbnail() const
{
    return m_texts ? m_texts->thumbnail : m_record.logo();
}

std::optional<QString> Episode::description() const
{
    return m_texts ? m_texts->description : std::nullopt;
}

std::optional<QString> Episode::duration() const
{
    return m_texts ? m_texts->duration : std::nullopt;
}

std::optional<QString> Episode::releaseDate() const
{
    return m_texts ? m_texts->releaseDate : std::nullopt;
}

Episode::Fields Episode::fields() const
{
    return Fields{
        .id = id(),
        .title = m_title,
        .url = url(),
        .episodeNumber = m_episodeNumber,
        .seasonNumber = m_seasonNumber,
        .thumbnail = thumbnail(),
        .description = description(),
        .duration = duration(),
        .releaseDate = releaseDate(),
    };
}

bool Episode::isPlaceholder() const
{
    constexpr QLatin1StringView kPrefix("placeholder_");
    if (m_texts)
        return m_texts->id.startsWith(kPrefix);
    // The prefix is ASCII, so comparing the record's UTF-8 bytes gives the same answer as
    // comparing text, without building a QString.
    const QUtf8StringView id = m_record.idUtf8();
    return QByteArrayView(id.data(), id.size()).startsWith(QByteArrayView(kPrefix.data(), kPrefix.size()));
}

bool operator==(const Episode& a, const Episode& b)
{
    // Two records compare their id bytes directly. A mixed pair has to go through id(), which
    // gives a QString from either source.
    if (!a.m_texts && !b.m_texts)
        return a.m_record.idUtf8() == b.m_record.idUtf8();
    return a.id() == b.id();
}

Episode Episode::fromJson(const QJsonObject& json)
{
    using L = QLatin1StringView;
    // A required key that cannot be read throws before the constructor runs, so no half-filled
    // episode is returned.
    return Episode(Fields{
        .id = json::requireString(json, L("id")),
        .title = json::requireString(json, L("title")),
        .url = json::requireString(json, L("url")),
        .episodeNumber = json::requireInt(json, L("episodeNumber")),
        .seasonNumber = json::requireInt(json, L("seasonNumber")),
        .thumbnail = json::optString(json, L("thumbnail")),
        .description = json::optString(json, L("description")),
        .duration = json::optString(json, L("duration")),
        .releaseDate = json::optString(json, L("releaseDate")),
    });
}

QJsonObject Episode::toJson() const
{
    using L = QLatin1StringView;
    return QJsonObject{
        {L("id"), id()},
        {L("title"), title()},
        {L("url"), url()},
        {L("episodeNumber"), episodeNumber()},
        {L("seasonNumber"), seasonNumber()},
        {L("thumbnail"), json::orNull(thumbnail())},
        {L("description"), json::orNull(description())},
        {L("duration"), json::orNull(duration())},
        {L("releaseDate"), json::orNull(releaseDate())},
    };
}

}  // namespace zuvelo
