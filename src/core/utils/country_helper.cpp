/*
 * Turns a country code into something to show: a flag emoji computed from its characters, or an
 * English name looked up in a table. The two answers are independent, so a code missing from the
 * table still gets a flag. Past the special cases the input is upper-cased, so "de" and "DE"
 * answer alike. The table is built once, on the first name lookup, and only read afterwards.
 */
#include "core/utils/country_helper.h"

#include <QHash>

namespace zuvelo {

namespace {

const QHash<QString, QString>& names()
{
    // A function-local static: the hash is filled on first use, under the language's thread-safe
    // initialisation.
    static const QHash<QString, QString> table = [] {
        static constexpr const char* kEntries[][2] = {
            {"US", "United States"},
            {"GB", "United Kingdom"},
            {"CA", "Canada"},
            {"AU", "Australia"},
            {"DE", "Germany"},
            {"FR", "France"},
            {"ES", "Spain"},
            {"IT", "Italy"},
            {"BR", "Brazil"},
            {"MX", "Mexico"},
            {"AR", "Argentina"},
            {"IN", "India"},
            {"JP", "Japan"},
            {"CN", "China"},
            {"KR", "South Korea"},
            {"RU", "Russia"},
            {"NL", "Netherlands"},
            {"BE", "Belgium"},
            {"SE", "Sweden"},
            {"NO", "Norway"},
            {"DK", "Denmark"},
            {"FI", "Finland"},
            {"PL", "Poland"},
            {"PT", "Portugal"},
            {"GR", "Greece"},
            {"TR", "Turkey"},
            {"SA", "Saudi Arabia"},
            {"AE", "United Arab Emirates"},
            {"EG", "Egypt"},
            {"ZA", "South Africa"},
            {"NG", "Nigeria"},
            {"KE", "Kenya"},
            {"NZ", "New Zealand"},
            {"SG", "Singapore"},
            {"MY", "Malaysia"},
            {"TH", "Thailand"},
            {"ID", "Indonesia"},
            {"PH", "Philippines"},
            {"VN", "Vietnam"},
            {"PK", "Pakistan"},
            {"BD", "Bangladesh"},
            {"IR", "Iran"},
            {"IQ", "Iraq"},
            {"IL", "Israel"},
            {"JO", "Jordan"},
            {"LB", "Lebanon"},
            {"SY", "Syria"},
            {"YE", "Yemen"},
            {"OM", "Oman"},
            {"KW", "Kuwait"},
            {"QA", "Qatar"},
            {"BH", "Bahrain"},
            {"CH", "Switzerland"},
            {"AT", "Austria"},
            {"CZ", "Czech Republic"},
            {"HU", "Hungary"},
            {"RO", "Romania"},
            {"BG", "Bulgaria"},
            {"HR", "Croatia"},
            {"RS", "Serbia"},
            {"UA", "Ukraine"},
            {"BY", "Belarus"},
            {"LT", "Lithuania"},
            {"LV", "Latvia"},
            {"EE", "Estonia"},
            {"IE", "Ireland"},
            {"IS", "Iceland"},
            {"LU", "Luxembourg"},
            {"MT", "Malta"},
            {"CY", "Cyprus"},
            {"AL", "Albania"},
            {"MK", "North Macedonia"},
            {"BA", "Bosnia and Herzegovina"},
            {"ME", "Montenegro"},
            {"SI", "Slovenia"},
            {"SK", "Slovakia"},
            {"CL", "Chile"},
            {"CO", "Colombia"},
            {"PE", "Peru"},
            {"VE", "Venezuela"},
            {"EC", "Ecuador"},
            {"BO", "Bolivia"},
            {"PY", "Paraguay"},
            {"UY", "Uruguay"},
            {"CR", "Costa Rica"},
            {"PA", "Panama"},
            {"GT", "Guatemala"},
            {"HN", "Honduras"},
            {"SV", "El Salvador"},
            {"NI", "Nicaragua"},
            {"DO", "Dominican Republic"},
            {"CU", "Cuba"},
            {"JM", "Jamaica"},
            {"TT", "Trinidad and Tobago"},
            {"HT", "Haiti"},
            {"PR", "Puerto Rico"},
        };
        // Adding or dropping an entry means changing this number too, or the build stops. A code
        // listed twice goes unnoticed here, and insert() would keep the later name.
        static_assert(std::size(kEntries) == 96);
        QHash<QString, QString> map;
        for (const auto& entry : kEntries)
            map.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
        return map;
    }();
    return table;
}

}  // namespace

QString CountryHelper::codeToFlag(QStringView code)
{
    // Tested before upper-casing, so only the exact spelling "ALL" gets the globe; "all" goes on
    // to the length test below.
    if (code.isEmpty() || code == u"ALL")
        return QStringLiteral("🌍");
    // Upper-casing comes before the length test because it can change the length: "ß" becomes
    // "SS".
    const QString upper = code.toString().toUpper();
    if (upper.size() != 2)
        return QStringLiteral("🏳️");
    // A to Z map onto the regional indicator symbols; other characters are shifted all the same.
    constexpr char32_t kOffset = 127397;
    // For "US": 85 + 127397 = 127482 (U+1F1FA) and 83 + 127397 = 127480 (U+1F1F8), a pair that is
    // drawn as one flag where the font has it.
    const char32_t flag[] = {upper[0].unicode() + kOffset, upper[1].unicode() + kOffset};
    // The array has no terminating zero, so its length has to be passed.
    return QString::fromUcs4(flag, 2);
}

QString CountryHelper::codeToName(QStringView code)
{
    if (code.isEmpty())
        return QStringLiteral("Unknown");
    const QString upper = code.toString().toUpper();
    // The second argument is the fallback: "at" gives "Austria", while "tw" is not in the table
    // and gives "TW".
    return names().value(upper, upper);
}

}  // namespace zuvelo
