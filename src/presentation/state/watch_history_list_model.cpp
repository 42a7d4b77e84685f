/*
 * Serves a held list of watch entries to Qt views as flat, read-only rows. Views learn the field
 * names from roleNames, the size from rowCount and single fields from data, while setEntries swaps
 * the whole list and makes them read it afresh.
 */
#include "presentation/state/watch_history_list_model.h"

namespace zuvelo {

WatchHistoryListModel::WatchHistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

int WatchHistoryListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant WatchHistoryListModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index that is out of range or belongs to another model, so the at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WatchHistory& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ChannelNameRole:
        return entry.channelName();
    case ChannelIdRole:
        return entry.channelId();
    case ChannelLogoRole:
        return entry.channelLogo() ? QVariant(*entry.channelLogo()) : QVariant();
    case ChannelGroupRole:
        return entry.channelGroup() ? QVariant(*entry.channelGroup()) : QVariant();
    case LastWatchedRole:
        return entry.lastWatched();
    case WatchDurationRole:
        return entry.watchDuration();
    case TotalDurationRole:
        return entry.totalDuration();
    case ProgressRole:
        return entry.progress();
    default:
        return {};
    }
}

QHash<int, QByteArray> WatchHistoryListModel::roleNames() const
{
    return {
        {ChannelIdRole, "channelId"},         {ChannelNameRole, "channelName"},
        {ChannelLogoRole, "channelLogo"},     {ChannelGroupRole, "channelGroup"},
        {LastWatchedRole, "lastWatched"},     {WatchDurationRole, "watchDuration"},
        {TotalDurationRole, "totalDuration"}, {ProgressRole, "progress"},
    };
}

void WatchHistoryListModel::setEntries(QList<WatchHistory> entries)
{
    // Compared before the move, while the old size is still there. Replacing 3 entries with 3
    // others resets the views but emits no countChanged.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

}  // namespace zuvelo
