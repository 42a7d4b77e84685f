#pragma once

#include <QMetaType>
#include <QString>

namespace zuvelo {

// An entry of a country list. Equal by code; the code "ALL" stands for every country.
struct Country {
    QString countryCode;
    QString name;
    QString flag;  // an emoji
    int channelCount = 0;

    friend bool operator==(const Country& a, const Country& b) { return a.countryCode == b.countryCode; }
};

}  // namespace zuvelo

Q_DECLARE_METATYPE(zuvelo::Country)
