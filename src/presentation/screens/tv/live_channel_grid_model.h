#pragma once

#include "domain/entities/channel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// The tiles of the live TV grid: a view over a shared list of channels, so a new category or
// search result replaces one list handle and the view builds only the visible tiles.
class LiveChannelGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live TV controller owns the grid model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, InitialsRole, ChannelIdRole, GroupRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_channels.size()); }
    const QList<Channel>& channels() const { return m_channels; }
    void setChannels(QList<Channel> channels);

    // A logo address the tile may load: http and https only, anything else shows the placeholder.
    static QString loadableLogo(const Channel& channel);
    // Up to the first two characters of the name, upper-cased.
    static QString initials(const QString& name);

signals:
    void countChanged();

private:
    QList<Channel> m_channels;
};

}  // namespace zuvelo
