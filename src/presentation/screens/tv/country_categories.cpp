/*
 * Turns a list of country codes into the ordered category list of the live TV screen. The build
 * method asks its callback for each country's channel count, drops countries without channels,
 * sorts the rest around the user's country and puts the "All Channels" entry in front. Names and
 * flags come from one constant table through findCountry, while a second table says which
 * countries count as near the user's. Nothing is kept between calls except that second table,
 * which is built on first use.
 */
#include "presentation/screens/tv/country_categories.h"

#include "core/logging/log.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace zuvelo {
namespace {

struct CountryEntry {
    const char* code;
    const char* name;
};

constexpr CountryEntry kCountries[] = {
    {"US", "United States"},  {"CA", "Canada"},         {"MX", "Mexico"},       {"BR", "Brazil"},
    {"AR", "Argentina"},      {"VE", "Venezuela"},      {"CO", "Colombia"},     {"CL", "Chile"},
    {"PE", "Peru"},           {"EC", "Ecuador"},        {"UY", "Uruguay"},      {"PY", "Paraguay"},
    {"BO", "Bolivia"},        {"GB", "United Kingdom"}, {"DE", "Germany"},      {"FR", "France"},
    {"ES", "Spain"},          {"IT", "Italy"},          {"PT", "Portugal"},     {"NL", "Netherlands"},
    {"BE", "Belgium"},        {"AT", "Austria"},        {"CH", "Switzerland"},  {"PL", "Poland"},
    {"CZ", "Czech Republic"}, {"SE", "Sweden"},         {"NO", "Norway"},       {"DK", "Denmark"},
    {"FI", "Finland"},        {"IE", "Ireland"},        {"GR", "Greece"},       {"TR", "Turkey"},
    {"RU", "Russia"},         {"UA", "Ukraine"},        {"IN", "India"},        {"PK", "Pakistan"},
    {"BD", "Bangladesh"},     {"LK", "Sri Lanka"},      {"NP", "Nepal"},        {"CN", "China"},
    {"JP", "Japan"},          {"KR", "South Korea"},    {"TW", "Taiwan"},       {"HK", "Hong Kong"},
    {"TH", "Thailand"},       {"VN", "Vietnam"},        {"ID", "Indonesia"},    {"MY", "Malaysia"},
    {"SG", "Singapore"},      {"PH", "Philippines"},    {"AU", "Australia"},    {"NZ", "New Zealand"},
    {"EG", "Egypt"},          {"SA", "Saudi Arabia"},   {"AE", "UAE"},          {"QA", "Qatar"},
    {"KW", "Kuwait"},         {"BH", "Bahrain"},        {"OM", "Oman"},         {"JO", "Jordan"},
    {"LB", "Lebanon"},        {"IL", "Israel"},         {"ZA", "South Africa"}, {"NG", "Nigeria"},
    {"KE", "Kenya"},          {"GH", "Ghana"},          {"TZ", "Tanzania"},     {"UG", "Uganda"},
    {"ET", "Ethiopia"},       {"RW", "Rwanda"},         {"MA", "Morocco"},      {"DZ", "Algeria"},
    {"TN", "Tunisia"},        {"SO", "Somalia"},
};

// Finds a code whatever its case, as the input is upper-cased and the table holds capitals: "ke"
// finds the entry for Kenya. Null means the code is not in the table, and callers must check for
// it. The returned pointer stays valid for the whole run, since the table is static.
const CountryEntry* findCountry(const QString& code)
{
    const QByteArray upper = code.toUpper().toLatin1();
    for (const auto& entry : kCountries)
        if (upper == entry.code)
            return &entry;
    return nullptr;
}

// The keys and values are upper-case codes and are looked up exactly as written. The order inside
// a list has no effect on build, which only tests whether a code is in it.
const QHash<QString, QStringList>& neighbourTable()
{
    static const QHash<QString, QStringList> table{
        {"KE", {"UG", "TZ", "RW", "ET", "SO", "ZA", "NG", "EG"}},
        {"US", {"CA", "MX", "GB", "AU"}},
        {"GB", {"IE", "US", "CA", "AU", "NZ"}},
        {"DE", {"AT", "CH", "NL", "BE", "FR", "PL"}},
        {"FR", {"BE", "CH", "ES", "IT", "DE"}},
        {"IN", {"PK", "BD", "LK", "NP", "AE", "SA"}},
        {"AE", {"SA", "QA", "KW", "BH", "OM", "EG"}},
        {"SA", {"AE", "QA", "KW", "BH", "EG", "JO"}},
        {"NG", {"GH", "KE", "ZA", "EG", "MA"}},
        {"ZA", {"KE", "NG", "EG", "MA", "GH"}},
    };
    return table;
}

}  // namespace

QString CountryCategories::countryName(const QString& code)
{
    const auto* entry = findCountry(code);
    return entry ? QString::fromLatin1(entry->name) : code.toUpper();
}

QString CountryCategories::countryFlag(const QString& code)
{
    const auto* entry = findCountry(code);
    if (!entry)
        return QStringLiteral("🌍");
    QString flag;
    for (const char* c = entry->code; *c; ++c) {
        // Each capital letter maps to a regional indicator symbol, counted from U+1F1E6 for A. For
        // "KE", K is 10 letters on and gives U+1F1F0, E is 4 on and gives U+1F1EA, and the pair is
        // drawn as one flag. This holds only for A to Z, so the letters are taken from the table
        // entry and not from the caller's code.
        const char32_t indicator = 0x1F1E6 + char32_t(*c - 'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

QStringList CountryCategories::neighboursOf(const QString& userCountry)
{
    // Unlike the name and flag lookups this one is case-sensitive: "ke" gives an empty list, as
    // does a country without an entry.
    return neighbourTable().value(userCountry);
}

QList<CountryCategory> CountryCategories::build(const QStringList& availableCodes,
                                                const std::function<int(const QString&)>& countOf,
                                                int allChannelsCount, const QString& userCountry)
{
    struct Kept {
        QString code;
        int count;
        QString name;
    };
    QList<Kept> kept;
    for (const QString& code : availableCodes) {
        const int count = countOf(code);
        if (count > 0)
            kept.append({code, count, countryName(code)});
    }
    const QStringList neighbours = neighboursOf(userCountry);
    // Each test decides only when the two sides differ, otherwise the next one is tried. With the
    // user in KE and counts KE 10, UG 3, US 500, the result is KE, UG, US: being near outranks the
    // larger count. The codes are compared as given, so userCountry must be in the same case as
    // availableCodes to take effect.
    std::stable_sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) {
        const bool aUser = a.code == userCountry;
        const bool bUser = b.code == userCountry;
        if (aUser != bUser)
            return aUser;
        const bool aNear = neighbours.contains(a.code);
        const bool bNear = neighbours.contains(b.code);
        if (aNear != bNear)
            return aNear;
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;  // QString compares UTF-16 code units
    });

    QList<CountryCategory> list;
    list.reserve(kept.size() + 1);
    // Added even when no country was kept, so the result is never empty. Its count is the caller's
    // figure and not the sum of the countries' counts.
    list.append(
        {QStringLiteral("all"), QStringLiteral("All Channels"), std::nullopt, true, allChannelsCount, false});
    for (const Kept& entry : std::as_const(kept))
        list.append({entry.code.toLower(), entry.name, countryFlag(entry.code), false, entry.count,
                     entry.code == userCountry});
    qCDebug(lcUi).noquote() << "📺 LiveTVTab: Countries available:" << availableCodes.size()
                            << "with channels:" << kept.size() << "categories:" << list.size();
    return list;
}

}  // namespace zuvelo
