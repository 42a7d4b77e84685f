/*
 * Turns the onboarding answers into JSON, lists the keys used for that, and makes changed copies.
 * Both toJson and jsonKeys draw on the constants below, but each names them itself, so a new field
 * has to be added to both.
 */
#include "domain/entities/user_preferences.h"

#include "core/utils/json_fields.h"

#include <QJsonArray>

namespace zuvelo {

namespace {
using L = QLatin1StringView;
const L kLanguages("languages");
const L kContentTypes("contentTypes");
const L kFavoriteGenres("favoriteGenres");
const L kRegion("region");
const L kCountry("country");
const L kHdOnly("hdOnly");
const L kOnboardingCompleted("onboardingCompleted");
}  // namespace

UserPreferences UserPreferences::copyWith(std::optional<bool> onboardingCompleted) const
{
    Fields fields = m_fields;
    // Tests whether a value was given, not whether it is true: copyWith(false) clears the flag,
    // while copyWith() gives a plain copy.
    if (onboardingCompleted)
        fields.onboardingCompleted = *onboardingCompleted;
    return UserPreferences(std::move(fields));
}

QJsonObject UserPreferences::toJson() const
{
    return QJsonObject{
        {kLanguages, QJsonArray::fromStringList(m_fields.languages)},
        {kContentTypes, QJsonArray::fromStringList(m_fields.contentTypes)},
        {kFavoriteGenres, QJsonArray::fromStringList(m_fields.favoriteGenres)},
        {kRegion, json::orNull(m_fields.region)},
        {kCountry, json::orNull(m_fields.country)},
        {kHdOnly, m_fields.hdOnly},
        {kOnboardingCompleted, m_fields.onboardingCompleted},
    };
}

const QList<QLatin1StringView>& UserPreferences::jsonKeys()
{
    // Built on the first call, once even with several threads, and alive until the program ends,
    // so callers may keep the reference.
    static const QList<QLatin1StringView> keys{kLanguages, kContentTypes, kFavoriteGenres,     kRegion,
                                               kCountry,   kHdOnly,       kOnboardingCompleted};
    return keys;
}

}  // namespace zuvelo
