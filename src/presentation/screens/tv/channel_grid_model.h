#pragma once

#include "domain/entities/channel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zuvelo {

// The tiles of a grid over a shared list of records: a new category, filter or result replaces
// one list handle and the view builds only the tiles in view. A grid names its roles and how each
// is read from a record.
class ChannelGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_channels.size()); }
    const QList<Channel>& channels() const { return m_channels; }
    void setChannels(QList<Channel> channels);

signals:
    void countChanged();

protected:
    // One role of a tile: its number, its name in QML and how a record gives its value.
    struct TileRole {
        int id;
        QByteArray name;
        std::function<QVariant(const Channel&)> read;
    };

    ChannelGridModel(QList<TileRole> roles, QObject* parent);

private:
    QList<TileRole> m_roles;
    QList<Channel> m_channels;
};

}  // namespace zuvelo
