/*
 * Holds the onboarding answers as a value without setters. A caller fills a Fields, moves it into
 * the constructor and then reads it through const accessors; copyWith returns a changed copy and
 * leaves the original as it was.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvelo {

// The onboarding answers. Written as JSON text under the preference "userPreferences"; never read.
class UserPreferences {
public:
    struct Fields {
        QStringList languages;
        QStringList contentTypes;
        QStringList favoriteGenres;
        // Without a value, region and country are still written, as JSON null.
        std::optional<QString> region;
        std::optional<QString> country;
        bool hdOnly = false;
        bool onboardingCompleted = false;
    };

    explicit UserPreferences(Fields fields) : m_fields(std::move(fields)) {}

    // The accessors return references into this object, so one taken from a temporary, such as
    // copyWith().languages(), must not be kept.
    const Fields& fields() const { return m_fields; }
    const QStringList& languages() const { return m_fields.languages; }
    const QStringList& contentTypes() const { return m_fields.contentTypes; }
    const QStringList& favoriteGenres() const { return m_fields.favoriteGenres; }
    const std::optional<QString>& region() const { return m_fields.region; }
    const std::optional<QString>& country() const { return m_fields.country; }
    bool hdOnly() const { return m_fields.hdOnly; }
    bool onboardingCompleted() const { return m_fields.onboardingCompleted; }

    UserPreferences copyWith(std::optional<bool> onboardingCompleted = std::nullopt) const;
    QJsonObject toJson() const;
    // The keys toJson writes, available without an instance.
    static const QList<QLatin1StringView>& jsonKeys();

private:
    Fields m_fields;
};

}  // namespace zuvelo
