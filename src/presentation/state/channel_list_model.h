#pragma once

#include "domain/entities/channel.h"

#include <QAbstractListModel>
#include <QList>

namespace zuvelo {

// A list of catalogue items as QML views read it: the shown part of a paginated list, the
// favourites, or the answer of a query. Holds item handles only (an item is shared, not copied),
// and grows by appending rows, so a view keeps its position while a page is added.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        UrlRole,
        LogoRole,
        GroupRole,
        CountryRole,
        ContentTypeRole,  // "live", "vod", "series" or empty
        PosterUrlRole,    // the TMDB poster, else the logo
        DescriptionRole,
        ReleaseYearRole,
        RatingRole,
    };
    Q_ENUM(Role)

    explicit ChannelListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<Channel>& items() const { return m_items; }
    const Channel& at(int row) const { return m_items.at(row); }
    // The item of a row as a map of role names to values, for QML handing one item on.
    Q_INVOKABLE QVariantMap get(int row) const;

    void setItems(QList<Channel> items);
    void append(const QList<Channel>& items);
    // Removes every row whose item has this id.
    void removeId(const QString& id);
    // Puts another item in a row, which stays where it is.
    void replace(int row, const Channel& item);

signals:
    void countChanged();

private:
    QList<Channel> m_items;
};

}  // namespace zuvelo
