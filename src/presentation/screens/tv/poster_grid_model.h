#pragma once

#include "domain/entities/channel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// The poster cards of a TV grid (movies, search results): a view over a shared list of items,
// so a new filter or result replaces one list handle and the view builds only the cards in view.
class PosterGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab's controller owns its grid model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ImageRole, SubtitleRole, RatingRole, GroupRole };

    // posterSize is the image service's size segment, such as "/t/p/w342".
    explicit PosterGridModel(QLatin1StringView posterSize, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_channels.size()); }
    const QList<Channel>& channels() const { return m_channels; }
    void setChannels(QList<Channel> channels);
    // The record at index, for the player route; invalid outside the list.
    Q_INVOKABLE QVariant channelAt(int index) const;

    // The TMDB poster when the item has a non-empty poster path, else its logo.
    QString imageOf(const Channel& channel) const;

signals:
    void countChanged();

private:
    QLatin1StringView m_posterSize;
    QList<Channel> m_channels;
};

}  // namespace zuvelo
