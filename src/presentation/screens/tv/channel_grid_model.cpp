/*
 * Serves grid tiles from one list of channels, with the roles supplied at construction as a
 * number, a name and a reader function. The data, get and roleNames methods walk that same role
 * list, so a role added there reaches both views and direct callers. A new list goes through
 * setChannels to the base class's replaceList.
 */
#include "presentation/screens/tv/channel_grid_model.h"

namespace zuvelo {

ChannelGridModel::ChannelGridModel(QList<TileRole> roles, QObject* parent)
    : KeyedListModel(parent),
      m_roles(std::move(roles))
{}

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

QString ChannelGridModel::keyAt(int index) const
{
    return index >= 0 && index < m_channels.size() ? m_channels[index].id() : QString();
}

int ChannelGridModel::indexOfKey(const QString& key) const
{
    // Converted once before the loop, so each channel is compared as UTF-8 with UTF-8. With
    // duplicate ids the first match wins.
    const QByteArray wanted = key.toUtf8();
    for (qsizetype i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].idUtf8() == QUtf8StringView(wanted))
            return int(i);
    return -1;
}

QVariantMap ChannelGridModel::get(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return {};
    const Channel& channel = m_channels[index];
    QVariantMap values{{QStringLiteral("id"), channel.id()}};
    // A role named "id" would replace the entry above, since insert overwrites.
    for (const TileRole& role : m_roles)
        values.insert(QString::fromLatin1(role.name), role.read(channel));
    return values;
}

void ChannelGridModel::setChannels(QList<Channel> channels, Cause cause)
{
    replaceList(m_channels, std::move(channels), cause);
}

}  // namespace zuvelo
