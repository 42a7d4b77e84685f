/*
 * Turns the provider's profiles into plain maps for QML and checks a typed name before asking the
 * provider to create a profile. The provider owns the list and its change signal is passed on as
 * profilesChanged, so no copy is kept here. An attempted creation tells its outcome twice, by a
 * signal and by the return value.
 */
#include "presentation/screens/auth/profile_controller.h"

#include "core/qml/root_instance.h"

namespace zuvelo {

ProfileController::ProfileController(ProfileProvider& provider, QObject* parent)
    : FormController(parent),
      m_provider(provider)
{
    connect(&m_provider, &ProfileProvider::changed, this, &ProfileController::profilesChanged);
}

ProfileController* ProfileController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<ProfileController>::forQml();
}

QVariantList ProfileController::profiles() const
{
    QVariantList list;
    for (const Profile& p : m_provider.profiles())
        list.append(QVariantMap{{QStringLiteral("id"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("avatarIcon"), p.avatarIcon},
                                {QStringLiteral("avatarColor"), p.avatarColor},
                                {QStringLiteral("isKidsProfile"), p.isKidsProfile}});
    return list;
}

QString ProfileController::nameError(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return tr("Please enter a profile name");
    // Counts UTF-16 units after trimming: " A " has 1 and is refused, "Al" has 2 and passes.
    if (trimmed.size() < 2)
        return tr("Name must be at least 2 characters");
    return {};
}

QString ProfileController::iconAfterKidsSwitch(bool kids, const QString& currentIcon)
{
    return kids ? QStringLiteral("child_care") : currentIcon;
}

bool ProfileController::createProfile(const QString& name, const QString& icon, const QString& color,
                                      bool kids)
{
    // The loading test comes first, so a call made during a creation leaves the field errors
    // alone.
    if (loading() || !setErrors({{QStringLiteral("name"), nameError(name)}}))
        return false;
    setLoading(true);
    const QString trimmed = name.trimmed();
    try {
        // The provider takes colour before icon, the reverse of this method, and a swap would
        // still compile.
        m_provider.createProfile(color, icon, kids, trimmed);
        emit created(tr("Profile \"%1\" created!").arg(trimmed));
    } catch (const std::exception& e) {
        emit failed(tr("Failed to create profile: %1").arg(QString::fromUtf8(e.what())));
        setLoading(false);
        return false;
    }
    setLoading(false);
    return true;
}

}  // namespace zuvelo
