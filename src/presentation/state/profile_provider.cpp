/*
 * Keeps viewer profiles in a hash from user id to list. Both reading and creating ask the callback
 * for the current id at that moment, so a change of user switches the list without copying
 * anything. Without a callback, or with nobody signed in, the empty id serves as the key.
 */
#include "presentation/state/profile_provider.h"

#include "core/logging/log.h"

#include <QUuid>

namespace zuvelo {

ProfileProvider::ProfileProvider(ProfileRepository& repository, CurrentUserId currentUserId, QObject* parent)
    : QObject(parent),
      m_repository(repository),
      m_currentUserId(std::move(currentUserId))
{
    // Runs before anyone can connect to this object, so the signals of this first load reach no
    // listener.
    loadProfiles();
}

void ProfileProvider::loadProfiles()
{
    m_isLoading = true;
    emit changed();
    try {
        m_byUser.clear();  // profiles live for this run only
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error loading profiles:" << e.what();
    }
    m_isLoading = false;
    emit changed();
}

QList<Profile> ProfileProvider::profiles() const
{
    // A user without an entry gets an empty list, and reading does not create one.
    return m_byUser.value(m_currentUserId ? m_currentUserId() : QString());
}

void ProfileProvider::createProfile(const QString& avatarColor, const QString& avatarIcon, bool isKidsProfile,
                                    const QString& name)
{
    try {
        Profile profile;
        profile.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Outer blanks are cut, so "  Kids " is stored as "Kids"; an empty name is accepted.
        profile.name = name.trimmed();
        profile.avatarIcon = avatarIcon;
        profile.avatarColor = avatarColor;
        profile.isKidsProfile = isKidsProfile;
        // The index operator creates the user's list on the first profile.
        m_byUser[m_currentUserId ? m_currentUserId() : QString()].append(profile);
        emit changed();
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error creating profile:" << e.what();
    }
}

const QStringList& ProfileProvider::avatarIcons()
{
    // Built once on first use, so the returned reference stays valid after the call.
    static const QStringList icons = {
        "person",          "face",       "account_circle", "child_care", "elderly",
        "family_restroom", "boy",        "girl",           "man",        "woman",
        "sports_esports",  "music_note", "movie",          "tv",         "sports"};
    return icons;
}

const QStringList& ProfileProvider::avatarColors()
{
    static const QStringList colors = {"FF6B6B", "4ECDC4", "45B7D1", "FFA07A", "98D8C8",
                                       "F7DC6F", "BB8FCE", "F1948A", "85C1E2", "52BE80",
                                       "E74C3C", "3498DB", "2ECC71", "F39C12", "9B59B6"};
    return colors;
}

}  // namespace zuvelo
