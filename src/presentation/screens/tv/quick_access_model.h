#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class TVCatalogueSource;

// The quick-access overlay's cards: the first 20 items of the selected category, taken from the
// whole catalogue in one pass and again whenever the catalogue changes; the favourites are the
// user's own, from the user library (catalogue items carry no favourite mark).
class QuickAccessModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

public:
    enum Category { Movies, Series, LiveTV, Favorites };
    Q_ENUM(Category)
    static constexpr int kMaxCards = 20;

    // Reads the catalogue of TVServices.
    explicit QuickAccessModel(QObject* parent = nullptr);
    QuickAccessModel(TVCatalogueSource* source, QObject* parent);

    int category() const { return m_category; }
    void setCategory(int category);
    QVariantList cards() const { return m_cardMaps; }

    // Opens the player with the card at index; nothing outside the cards.
    Q_INVOKABLE void open(int index);

    // Whether an item belongs to Movies, Series or Live TV (groups compared in lower case).
    static bool matches(Category category, const Channel& channel);

signals:
    void categoryChanged();
    void cardsChanged();

private:
    void refresh();

    QPointer<TVCatalogueSource> m_source;
    int m_category = Movies;
    QList<Channel> m_cards;
    QVariantList m_cardMaps;
};

}  // namespace zuvelo
