#include "presentation/screens/tv/channel_grid_model.h"

namespace zuvelo {

ChannelGridModel::ChannelGridModel(QList<TileRole> roles, QObject* parent)
    : QAbstractListModel(parent),
      m_roles(std::move(roles))
{}

int ChannelGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant ChannelGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    for (const TileRole& known : m_roles)
        if (known.id == role)
            return known.read(m_channels[index.row()]);
    return {};
}

QHash<int, QByteArray> ChannelGridModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (const TileRole& role : m_roles)
        names.insert(role.id, role.name);
    return names;
}

void ChannelGridModel::setChannels(QList<Channel> channels)
{
    const bool countChanges = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

}  // namespace zuvelo
