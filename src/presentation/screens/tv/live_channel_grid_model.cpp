#include "presentation/screens/tv/live_channel_grid_model.h"

#include <QUrl>

namespace zuvelo {

int LiveChannelGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant LiveChannelGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index.row()];
    switch (role) {
    case NameRole:
        return channel.name();
    case LogoRole:
        return loadableLogo(channel);
    case InitialsRole:
        return initials(channel.name());
    case ChannelIdRole:
        return channel.id();
    case GroupRole:
        return channel.group().value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveChannelGridModel::roleNames() const
{
    return {{NameRole, "name"},
            {LogoRole, "logo"},
            {InitialsRole, "initials"},
            {ChannelIdRole, "channelId"},
            {GroupRole, "group"}};
}

void LiveChannelGridModel::setChannels(QList<Channel> channels)
{
    const bool countChanges = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QString LiveChannelGridModel::loadableLogo(const Channel& channel)
{
    const auto logo = channel.utf8(ChannelText::logo);
    if (logo.isEmpty())
        return {};
    const QUrl url(logo.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url.toString();
}

QString LiveChannelGridModel::initials(const QString& name)
{
    return name.left(2).toUpper();
}

}  // namespace zuvelo
