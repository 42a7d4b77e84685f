/*
 * Declares a flat list model that owns its entries: they arrive as a whole list through setEntries
 * and are read by role, by count or as the list itself.
 */
#pragma once

#include "domain/entities/watch_history.h"

#include <QAbstractListModel>
#include <QList>

namespace zuvelo {

// The loaded watch history, newest first, as QML views read it.
class WatchHistoryListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Starts just above the roles Qt reserves: Qt::UserRole is 256, so the values run from 257
        // here to 264 for ProgressRole.
        ChannelIdRole = Qt::UserRole + 1,
        ChannelNameRole,
        ChannelLogoRole,
        ChannelGroupRole,
        LastWatchedRole,
        WatchDurationRole,  // seconds played: the resume position
        TotalDurationRole,  // seconds; 0 when unknown
        ProgressRole,       // 0..1
    };
    Q_ENUM(Role)

    explicit WatchHistoryListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<WatchHistory>& entries() const { return m_entries; }
    void setEntries(QList<WatchHistory> entries);

signals:
    void countChanged();

private:
    QList<WatchHistory> m_entries;
};

}  // namespace zuvelo
