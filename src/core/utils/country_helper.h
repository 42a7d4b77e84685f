#pragma once

#include <QString>
#include <QStringView>

namespace zuvelo {

// Country code to flag emoji and English name. Stateless.
class CountryHelper {
public:
    // "🌍" for the empty code and "ALL"; for two characters (after upper-casing) the pair of
    // regional indicators; "🏳️" for any other length.
    static QString codeToFlag(QStringView code);
    // The English name of a two-letter code; "Unknown" for the empty code; the upper-cased code
    // when it is not in the table.
    static QString codeToName(QStringView code);
};

}  // namespace zuvelo
