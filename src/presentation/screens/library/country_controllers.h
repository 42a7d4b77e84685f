#pragma once

#include "domain/entities/country.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class LibraryServices;

// The country list: "All Countries" first, then every country with items, sorted by name,
// region or count. Starts the user's load once when nothing is loaded.
class CountriesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sortBy READ sortBy WRITE setSortBy NOTIFY changed)
    // "loading", "empty" or "list".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY changed)
    Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY changed)
    // {code, name, flag, count} per entry, in the order shown.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit CountriesController(QObject* parent = nullptr);

    QString sortBy() const { return m_sortBy; }
    void setSortBy(const QString& sortBy);
    QString view() const;
    double loadingProgress() const;
    QString loadingMessage() const;
    QVariantList entries() const;

    // After the first frame: the load, once, when the catalogue is empty.
    Q_INVOKABLE void start();
    Q_INVOKABLE void open(int row);

    // The entries as records (the first is always "ALL").
    QList<Country> countries() const;

signals:
    void changed();

private:
    LibraryServices& m_services;
    QString m_sortBy = QStringLiteral("alphabet");
    bool m_hasTriggeredLoad = false;
};

// One country's header and content-type cards. Every card counts all of the country's items of
// its kind, so the counts and the total are exact however many items there are.
class CountryDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant country READ countryValue WRITE setCountry NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString flag READ flag NOTIFY changed)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    // {key: "live"|"radio"|"movies"|"series", count, color, contentType}, cards with items only.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(int itemsAvailable READ itemsAvailable NOTIFY changed)

public:
    explicit CountryDetailController(QObject* parent = nullptr);

    QVariant countryValue() const { return QVariant::fromValue(m_country); }
    void setCountry(const QVariant& country);
    QString code() const { return m_country.countryCode; }
    QString name() const { return m_country.name; }
    QString flag() const { return m_country.flag; }
    int channelCount() const { return m_country.channelCount; }
    QVariantList cards() const { return m_cards; }
    int itemsAvailable() const { return m_itemsAvailable; }

    // Opens the category screen of a card, titled with the flag and the card's title.
    Q_INVOKABLE void openCard(const QString& key, const QString& title);

signals:
    void changed();

private:
    void recount();

    LibraryServices& m_services;
    Country m_country;
    QVariantList m_cards;
    int m_itemsAvailable = 0;
};

}  // namespace zuvelo
