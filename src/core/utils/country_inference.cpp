/*
 * Guesses a two-letter country code from the free text of a group name, in two passes. The first
 * looks for a code set apart from the words around it, the second for a country word anywhere in
 * the text. A code match ends the search: "UK | Canada" answers GB, and the keyword "canada" is
 * not reached. Within a pass the order of the table decides, not the position in the text, so
 * moving an entry can change answers.
 */
#include "core/utils/country_inference.h"

#include <array>
#include <utility>

namespace zuvelo {

namespace {

// Tried in this order; "UK" answers "GB".
constexpr std::array<const char*, 73> kCodes{
    "US", "CA", "MX", "BR", "AR", "VE", "CO", "CL", "PE", "EC", "UY", "PY", "BO", "GB", "UK",
    "DE", "FR", "ES", "IT", "PT", "NL", "BE", "AT", "CH", "PL", "CZ", "SE", "NO", "DK", "FI",
    "IE", "GR", "TR", "RU", "UA", "IN", "PK", "BD", "LK", "NP", "CN", "JP", "KR", "TW", "HK",
    "TH", "VN", "ID", "MY", "SG", "PH", "AU", "NZ", "EG", "SA", "AE", "QA", "KW", "BH", "OM",
    "JO", "LB", "IL", "ZA", "NG", "KE", "GH", "TZ", "UG", "ET", "MA", "DZ", "TN",
};

// Tried strictly in this order: an earlier keyword wins ("ukraine" before "uk", "arabia" before
// "arab").
constexpr std::pair<const char*, const char*> kKeywords[] = {
    {"usa", "US"},          {"united states", "US"},
    {"america", "US"},      {"american", "US"},
    {"canada", "CA"},       {"canadian", "CA"},
    {"mexico", "MX"},       {"mexican", "MX"},
    {"mexicano", "MX"},     {"brazil", "BR"},
    {"brasil", "BR"},       {"brazilian", "BR"},
    {"brasileir", "BR"},    {"argentina", "AR"},
    {"argentino", "AR"},    {"venezuela", "VE"},
    {"venezuelan", "VE"},   {"colombia", "CO"},
    {"colombian", "CO"},    {"chile", "CL"},
    {"chilean", "CL"},      {"peru", "PE"},
    {"peruvian", "PE"},     {"ecuador", "EC"},
    {"uruguay", "UY"},      {"paraguay", "PY"},
    {"bolivia", "BO"},      {"latino", "MX"},
    {"latina", "MX"},       {"latin", "MX"},
    {"ukraine", "UA"},      {"ukrainian", "UA"},
    {"uk", "GB"},           {"united kingdom", "GB"},
    {"britain", "GB"},      {"british", "GB"},
    {"england", "GB"},      {"germany", "DE"},
    {"german", "DE"},       {"deutsch", "DE"},
    {"france", "FR"},       {"french", "FR"},
    {"francais", "FR"},     {"spain", "ES"},
    {"spanish", "ES"},      {"espanol", "ES"},
    {"espana", "ES"},       {"italy", "IT"},
    {"italian", "IT"},      {"italiano", "IT"},
    {"portugal", "PT"},     {"portug", "PT"},
    {"netherlands", "NL"},  {"dutch", "NL"},
    {"holland", "NL"},      {"belgium", "BE"},
    {"belgian", "BE"},      {"austria", "AT"},
    {"austrian", "AT"},     {"switzerland", "CH"},
    {"swiss", "CH"},        {"poland", "PL"},
    {"polish", "PL"},       {"polska", "PL"},
    {"czech", "CZ"},        {"sweden", "SE"},
    {"swedish", "SE"},      {"norway", "NO"},
    {"norwegian", "NO"},    {"denmark", "DK"},
    {"danish", "DK"},       {"finland", "FI"},
    {"finnish", "FI"},      {"ireland", "IE"},
    {"irish", "IE"},        {"greece", "GR"},
    {"greek", "GR"},        {"turkey", "TR"},
    {"turkish", "TR"},      {"turk", "TR"},
    {"russia", "RU"},       {"russian", "RU"},
    {"india", "IN"},        {"indian", "IN"},
    {"hindi", "IN"},        {"bollywood", "IN"},
    {"tamil", "IN"},        {"telugu", "IN"},
    {"pakistan", "PK"},     {"pakistani", "PK"},
    {"bangladesh", "BD"},   {"bangla", "BD"},
    {"china", "CN"},        {"chinese", "CN"},
    {"mandarin", "CN"},     {"japan", "JP"},
    {"japanese", "JP"},     {"korea", "KR"},
    {"korean", "KR"},       {"taiwan", "TW"},
    {"hong kong", "HK"},    {"thailand", "TH"},
    {"thai", "TH"},         {"vietnam", "VN"},
    {"vietnamese", "VN"},   {"indonesia", "ID"},
    {"indonesian", "ID"},   {"malaysia", "MY"},
    {"malay", "MY"},        {"singapore", "SG"},
    {"philippines", "PH"},  {"filipino", "PH"},
    {"pinoy", "PH"},        {"australia", "AU"},
    {"australian", "AU"},   {"aussie", "AU"},
    {"new zealand", "NZ"},  {"kiwi", "NZ"},
    {"arabia", "SA"},       {"arab", "AE"},
    {"arabic", "AE"},       {"uae", "AE"},
    {"emirates", "AE"},     {"dubai", "AE"},
    {"saudi", "SA"},        {"qatar", "QA"},
    {"kuwait", "KW"},       {"bahrain", "BH"},
    {"oman", "OM"},         {"jordan", "JO"},
    {"lebanon", "LB"},      {"israel", "IL"},
    {"hebrew", "IL"},       {"egypt", "EG"},
    {"egyptian", "EG"},     {"middle east", "AE"},
    {"south africa", "ZA"}, {"african", "ZA"},
    {"nigeria", "NG"},      {"nigerian", "NG"},
    {"naija", "NG"},        {"nollywood", "NG"},
    {"kenya", "KE"},        {"kenyan", "KE"},
    {"ghana", "GH"},        {"ghanaian", "GH"},
    {"tanzania", "TZ"},     {"uganda", "UG"},
    {"ethiopia", "ET"},     {"morocco", "MA"},
    {"moroccan", "MA"},     {"algeria", "DZ"},
    {"tunisia", "TN"},
};
static_assert(std::size(kKeywords) == 153);

// Expects trimmed, upper-cased text, since the comparisons are exact. The code must be set apart:
// "MUSIC" contains "US" but passes none of the tests.
bool codeMatches(const QString& upper, QLatin1StringView code)
{
    // At the start, the code needs one of these marks right after it, as in "US: NEWS" or "US |
    // NEWS"; a plain space is not enough.
    for (const char* after : {":", " |", "-", "/"})
        if (upper.startsWith(code + QLatin1StringView(after)))
            return true;
    // Inside the text the same character has to stand on both sides, as in "TV|UK|NEWS" or "TV UK
    // NEWS".
    const QString bars = u'|' + code + u'|';
    const QString spaced = u' ' + code + u' ';
    // The last two tests cover a code with nothing after it: "NEWS UK" has no closing space for
    // the spaced form to find, and a bare "UK" has no neighbours at all.
    return upper.contains(bars) || upper.contains(spaced) || upper.endsWith(u' ' + code) || upper == code;
}

}  // namespace

std::optional<QString> inferCountryFromGroup(QStringView group)
{
    // Trimming matters beyond blank names: with a leading space left on, " US: News" would miss
    // the prefix test.
    const QString name = group.trimmed().toString();
    if (name.isEmpty())
        return std::nullopt;
    const QString upper = name.toUpper();
    // "CA | US" answers US: the text ends in " US", and US is tried before CA although CA stands
    // first.
    for (const char* code : kCodes) {
        // UK is only a second spelling on input; the caller gets GB, the same code the keywords
        // "uk" and "britain" give.
        if (codeMatches(upper, QLatin1StringView(code)))
            return QLatin1StringView(code) == QLatin1StringView("UK") ? QStringLiteral("GB")
                                                                      : QString::fromLatin1(code);
    }
    const QString lower = name.toLower();
    // A plain substring search, so stems work: "Deutschland" contains "deutsch" and gives DE. When
    // two countries are named the earlier entry wins: "Dutch and German" gives DE.
    for (const auto& [keyword, code] : kKeywords)
        if (lower.contains(QLatin1StringView(keyword)))
            return QString::fromLatin1(code);
    return std::nullopt;
}

}  // namespace zuvelo
