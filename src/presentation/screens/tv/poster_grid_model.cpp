#include "presentation/screens/tv/poster_grid_model.h"

#include "core/utils/tmdb_image.h"

namespace zuvelo {

PosterGridModel::PosterGridModel(QLatin1StringView posterSize, QObject* parent)
    : QAbstractListModel(parent),
      m_posterSize(posterSize)
{}

int PosterGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant PosterGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index.row()];
    switch (role) {
    case NameRole:
        return channel.name();
    case ImageRole:
        return imageOf(channel);
    case SubtitleRole:
        return channel.releaseYear().value_or(QString());
    case RatingRole:
        return channel.tmdbRating().value_or(qQNaN());
    case GroupRole:
        return channel.group().value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PosterGridModel::roleNames() const
{
    return {{NameRole, "name"},
            {ImageRole, "image"},
            {SubtitleRole, "subtitle"},
            {RatingRole, "rating"},
            {GroupRole, "group"}};
}

void PosterGridModel::setChannels(QList<Channel> channels)
{
    const bool countChanges = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariant PosterGridModel::channelAt(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return {};
    return QVariant::fromValue(m_channels[index]);
}

QString PosterGridModel::imageOf(const Channel& channel) const
{
    const auto path = channel.tmdbPosterPath();
    if (path && !path->isEmpty())
        return tmdbImageAddress(m_posterSize, *path);
    return channel.logo().value_or(QString());
}

}  // namespace zuvelo
