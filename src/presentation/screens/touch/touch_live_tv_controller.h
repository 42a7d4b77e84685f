#pragma once

#include "domain/entities/channel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class TouchServices;

// The touch live TV tab's lists: the live items of the catalogue, their groups as categories
// (sorted by name, items without a group under "Uncategorized") and the items of the chosen
// category. Recomputed when the catalogue changes, not on its progress notifications.
class TouchLiveTVController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int liveCount READ liveCount NOTIFY listsChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY listsChanged)
    // Empty for every live channel.
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY listsChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY listsChanged)

public:
    static inline const QString kUncategorized = QStringLiteral("Uncategorized");

    explicit TouchLiveTVController(QObject* parent = nullptr);

    int liveCount() const { return int(m_live.size()); }
    QVariantList categories() const { return m_categories; }
    QString selectedCategory() const { return m_selected; }
    void setSelectedCategory(const QString& name);
    int shownCount() const { return int(m_shown.size()); }

    // The card fields of the shown item at index (see describeChannel); empty out of range.
    Q_INVOKABLE QVariantMap channelAt(int index) const;

signals:
    void listsChanged();

private:
    void rebuild();
    void applySelection();

    TouchServices& m_services;
    QList<Channel> m_catalogue;  // the list the lists were made from
    QList<Channel> m_live;
    QList<Channel> m_shown;
    QVariantList m_categories;
    QString m_selected;
};

}  // namespace zuvelo
