/*
 * Supplies the cards of a poster grid by handing the base model a table of roles, each with a
 * function that reads one value from a Channel. Missing values become an empty string or, for the
 * rating, NaN.
 */
#include "presentation/screens/tv/poster_grid_model.h"

#include "core/utils/tmdb_image.h"

namespace zuvelo {

// The image function captures this and reads m_posterSize, which is set only after the base
// constructor returns, so it must not run during construction.
PosterGridModel::PosterGridModel(QLatin1StringView posterSize, QObject* parent)
    : ChannelGridModel(
          {{NameRole, "name", [](const Channel& channel) -> QVariant { return channel.name(); }},
           {ImageRole, "image", [this](const Channel& channel) -> QVariant { return imageOf(channel); }},
           {SubtitleRole, "subtitle",
            [](const Channel& channel) -> QVariant { return channel.releaseYear().value_or(QString()); }},
           {RatingRole, "rating",
            [](const Channel& channel) -> QVariant { return channel.tmdbRating().value_or(qQNaN()); }},
           {GroupRole, "group",
            [](const Channel& channel) -> QVariant { return channel.group().value_or(QString()); }}},
          parent),
      m_posterSize(posterSize)
{}

QVariant PosterGridModel::channelAt(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return QVariant::fromValue(channels()[index]);
}

QString PosterGridModel::imageOf(const Channel& channel) const
{
    // A path that is present but empty counts as no poster.
    const auto path = channel.tmdbPosterPath();
    if (path && !path->isEmpty())
        return tmdbImageAddress(m_posterSize, *path);
    return channel.logo().value_or(QString());
}

}  // namespace zuvelo
