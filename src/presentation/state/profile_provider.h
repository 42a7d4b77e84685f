#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zuvelo {

// The abstract profile repository the root tree provides; it has no operations.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;
};
class ProfileRepositoryImpl final : public ProfileRepository {};

// One viewer profile of an account.
struct Profile {
    QString id;  // a random UUID: two profiles made in the same millisecond still differ
    QString name;
    std::optional<QString> avatarUrl;
    QString avatarIcon;
    QString avatarColor;  // six hex digits, "45B7D1"
    bool isPrimary = false;
    bool isKidsProfile = false;
};

// The viewer profiles, in memory for this run, kept apart per signed-in user: a user who signs
// in after another sees only their own.
class ProfileProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    // Answers the signed-in user's id, or empty when nobody is signed in.
    using CurrentUserId = std::function<QString()>;

    ProfileProvider(ProfileRepository& repository, CurrentUserId currentUserId, QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    // The current user's profiles, in creation order.
    QList<Profile> profiles() const;

    void createProfile(const QString& avatarColor, const QString& avatarIcon, bool isKidsProfile,
                       const QString& name);

    static const QStringList& avatarIcons();
    static const QStringList& avatarColors();

signals:
    void changed();

private:
    void loadProfiles();

    ProfileRepository& m_repository;
    CurrentUserId m_currentUserId;
    bool m_isLoading = false;
    QHash<QString, QList<Profile>> m_byUser;
};

}  // namespace zuvelo
