#pragma once

#include "presentation/screens/tv/poster_grid_model.h"
#include "services/content_rotation_service.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

// The TV home's content rows, each a section's title and a model of its cards. A later catalogue
// only adds to them: a row already shown keeps its cards and takes the section's new items at its
// end, a new section becomes a row at the bottom. So a row or a card never moves under the focus.
class HomeRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller owns its rows")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // rowTitleKey is the title's translation key ("New Movies" -> "home.sections.new_movies");
    // rowItems the row's PosterGridModel.
    enum Role { TitleRole = Qt::UserRole + 1, TitleKeyRole, ItemsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE QString titleAt(int row) const;
    // The cards of a row; none outside the rows.
    Q_INVOKABLE zuvelo::PosterGridModel* itemsAt(int row) const;
    std::optional<Channel> channelAt(int row, int index) const;

    // Adds the sections' rows and items that are not shown yet (empty sections make no row).
    void merge(const QList<RotatedSection>& sections);

signals:
    void countChanged();

private:
    struct Row {
        QString title;
        PosterGridModel* items;  // a child of this model
    };
    QList<Row> m_rows;
};

}  // namespace zuvelo
