#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zuvelo {

// One entry of the live TV screen's category list: "All Channels" or one country.
struct CountryCategory {
    QString id;  // "all", or the country code in lower case
    QString name;
    std::optional<QString> flag;  // countries only
    bool isAll = false;           // shows the live TV icon instead of a flag
    int channelCount = 0;
    bool isUserCountry = false;

    bool operator==(const CountryCategory&) const = default;
};

// Builds the category list: "All Channels", then the countries with channels, the user's country
// first, then its neighbours, then by channel count and name.
class CountryCategories {
public:
    // The live TV screen's own name and flag tables (74 countries).
    static QString countryName(const QString& code);  // unknown codes: the code upper-cased
    static QString countryFlag(const QString& code);  // unknown codes: "🌍"
    static QStringList neighboursOf(const QString& userCountry);

    static QList<CountryCategory> build(const QStringList& availableCodes,
                                        const std::function<int(const QString&)>& countOf,
                                        int allChannelsCount, const QString& userCountry);
};

}  // namespace zuvelo
