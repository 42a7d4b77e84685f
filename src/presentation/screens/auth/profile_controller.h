#pragma once

#include "presentation/screens/auth/form_controller.h"
#include "presentation/state/profile_provider.h"

#include <QVariantList>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The three viewer-profile screens: "Who's Watching?", the management list and the creation
// form. Profiles are read from the provider each time it changes.
class ProfileController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY profilesChanged)
    Q_PROPERTY(QStringList avatarIcons READ avatarIcons CONSTANT)
    Q_PROPERTY(QStringList avatarColors READ avatarColors CONSTANT)

public:
    explicit ProfileController(ProfileProvider& provider, QObject* parent = nullptr);
    static ProfileController* create(QQmlEngine*, QJSEngine*);

    // {id, name, avatarIcon, avatarColor, isKidsProfile} per profile, in creation order.
    QVariantList profiles() const;
    bool isLoading() const { return m_provider.isLoading(); }
    QStringList avatarIcons() const { return ProfileProvider::avatarIcons(); }
    QStringList avatarColors() const { return ProfileProvider::avatarColors(); }

    static QString nameError(const QString& name);
    // The icon after the kids switch moves: on picks "child_care", off keeps the current one.
    Q_INVOKABLE static QString iconAfterKidsSwitch(bool kids, const QString& currentIcon);
    // Columns of the selection grid for a screen width.
    Q_INVOKABLE static int selectionColumns(qreal screenWidth) { return screenWidth > 600 ? 4 : 2; }

    // Checks the name, then creates the profile; true when it was created.
    Q_INVOKABLE bool createProfile(const QString& name, const QString& icon, const QString& color, bool kids);

signals:
    void profilesChanged();
    void created(const QString& message);
    void failed(const QString& message);

private:
    ProfileProvider& m_provider;
};

}  // namespace zuvelo
