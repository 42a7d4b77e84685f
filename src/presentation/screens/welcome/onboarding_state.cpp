/*
 * Collects the onboarding answers and turns them into the JSON text of a user preferences record.
 * Setters and toggles update the members and emit changed(), and answersJson reads whatever they
 * hold at the time of the call. skippedJson is independent of them and builds a fixed record. Both
 * results mark onboarding as completed.
 */
#include "presentation/screens/welcome/onboarding_state.h"

#include "core/utils/json_text_writer.h"
#include "domain/entities/user_preferences.h"

namespace zuvelo {

void OnboardingState::setCurrentPage(int page)
{
    // Clamping comes before the comparison, so a step past either end, such as -1 on page 0,
    // becomes the current page and emits nothing.
    page = std::clamp(page, 0, kPageCount - 1);
    if (page == m_page)
        return;
    m_page = page;
    emit changed();
}

void OnboardingState::setHdOnly(bool on)
{
    if (on == m_hdOnly)
        return;
    m_hdOnly = on;
    emit changed();
}

// Pages count from 0: the second needs at least one language and the third at least one content
// type, while the rest can be left unanswered.
bool OnboardingState::canProceed() const
{
    switch (m_page) {
    case 1:
        return !m_languages.isEmpty();
    case 2:
        return !m_contentTypes.isEmpty();
    default:
        return true;
    }
}

QStringList OnboardingState::languageOptions()
{
    return {QStringLiteral("English"),  QStringLiteral("Spanish"), QStringLiteral("French"),
            QStringLiteral("German"),   QStringLiteral("Italian"), QStringLiteral("Portuguese"),
            QStringLiteral("Arabic"),   QStringLiteral("Hindi"),   QStringLiteral("Chinese"),
            QStringLiteral("Japanese"), QStringLiteral("Korean"),  QStringLiteral("Russian")};
}

QStringList OnboardingState::contentTypeOptions()
{
    return {QStringLiteral("Live TV"),     QStringLiteral("Movies"), QStringLiteral("Series"),
            QStringLiteral("Sports"),      QStringLiteral("News"),   QStringLiteral("Kids"),
            QStringLiteral("Documentary"), QStringLiteral("Music")};
}

QStringList OnboardingState::genreOptions()
{
    return {QStringLiteral("Action"),    QStringLiteral("Comedy"),    QStringLiteral("Drama"),
            QStringLiteral("Horror"),    QStringLiteral("Sci-Fi"),    QStringLiteral("Romance"),
            QStringLiteral("Thriller"),  QStringLiteral("Crime"),     QStringLiteral("Fantasy"),
            QStringLiteral("Adventure"), QStringLiteral("Animation"), QStringLiteral("Documentary")};
}

QStringList OnboardingState::regionOptions()
{
    return {QStringLiteral("North America"), QStringLiteral("Europe"),        QStringLiteral("Asia"),
            QStringLiteral("Africa"),        QStringLiteral("South America"), QStringLiteral("Middle East"),
            QStringLiteral("Oceania")};
}

// removeOne reports whether the option was there, so one call both tests and removes. The list
// keeps the order of choosing: toggling French twice in French, German gives German, French.
void OnboardingState::toggle(QStringList& list, const QString& option)
{
    if (!list.removeOne(option))
        list.append(option);
    emit changed();
}

// Holds at most one region: another option replaces it, and the same option again clears it.
void OnboardingState::toggleRegion(const QString& option)
{
    m_region = m_region == option ? QString() : option;
    emit changed();
}

namespace {
QString recordText(const UserPreferences& record)
{
    return QString::fromUtf8(json::orderedText(record.toJson(), UserPreferences::jsonKeys()));
}
}  // namespace

QString OnboardingState::answersJson() const
{
    UserPreferences::Fields fields;
    fields.languages = m_languages;
    fields.contentTypes = m_contentTypes;
    fields.favoriteGenres = m_genres;
    // With no region chosen the field keeps its default instead of being assigned an empty text.
    if (!m_region.isEmpty())
        fields.region = m_region;
    fields.hdOnly = m_hdOnly;
    fields.onboardingCompleted = true;
    return recordText(UserPreferences(std::move(fields)));
}

QString OnboardingState::skippedJson()
{
    UserPreferences::Fields fields;
    // Only the content types and the completed flag are set; languages, genres, region and the HD
    // choice keep the defaults of Fields.
    fields.contentTypes = {QStringLiteral("Live TV"), QStringLiteral("Movies"), QStringLiteral("Series")};
    fields.onboardingCompleted = true;
    return recordText(UserPreferences(std::move(fields)));
}

}  // namespace zuvelo
