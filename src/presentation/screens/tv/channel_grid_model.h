#pragma once

#include "domain/entities/channel.h"
#include "presentation/screens/tv/keyed_list_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zuvelo {

// The tiles of a grid over a shared list of records: a new category, filter or result replaces
// one list handle and the view builds only the tiles in view. A catalogue notice that leaves the
// list alone or only adds to its end keeps the tiles in place. A grid names its roles and how each
// is read from a record; an item's key is its id.
class ChannelGridModel : public KeyedListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return int(m_channels.size()); }
    QString keyAt(int index) const override;
    int indexOfKey(const QString& key) const override;
    // Every role of the item at index by its name, and its "id"; empty outside the list.
    Q_INVOKABLE QVariantMap get(int index) const;
    const QList<Channel>& channels() const { return m_channels; }
    void setChannels(QList<Channel> channels, Cause cause = Cause::choice);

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
