/*
 * Reduces a title to its key in one pass over its UTF-16 units, carrying nothing between units but
 * a pending space, and builds an episode's identity on that key. The identity falls back to the
 * title itself when the key holds no letter or digit.
 */
#include "core/utils/series_key.h"

#include <algorithm>

namespace zuvelo {

bool isPatternSpace(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString seriesKey(QStringView title)
{
    QString key;
    key.reserve(title.size());
    bool pendingSpace = false;
    for (const QChar ch : title) {
        // Per-unit lowering: a few non-ASCII letters lower to ASCII ones (the Kelvin sign to "k").
        char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        else if (c >= 0x80)
            c = ch.toLower().unicode();
        if (isPatternSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            continue;  // deleted before runs of white space are collapsed, so "a - b" gives "a_b"
        // The underscore is written only once a kept character follows, so a whole run gives one.
        // Leading and trailing white space count too: " A  b " becomes "_a_b_".
        if (pendingSpace) {
            key += u'_';
            pendingSpace = false;
        }
        key += QChar(c);
    }
    if (pendingSpace)
        key += u'_';
    return key;
}

QString episodeIdentity(QStringView seriesTitle, int seasonNumber, int episodeNumber)
{
    const QStringView title = seriesTitle.trimmed();
    QString key = seriesKey(title);
    // A title of punctuation and spaces such as "- -" leaves just "_", and one without spaces
    // leaves nothing; either would make unrelated titles share an identity.
    const bool meaningful = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c != u'_'; });
    if (!meaningful)
        key = title.toString().toLower();
    return QStringLiteral("episode:%1:%2:%3").arg(key).arg(seasonNumber).arg(episodeNumber);
}

}  // namespace zuvelo
