#pragma once

#include "platform/storage/preferences_store.h"

#include <QObject>

#include <optional>

namespace zuvelo {

// The onboarding preferences the first screens read: whether the welcome pager was seen.
class PreferencesProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasSeenWelcome READ hasSeenWelcome NOTIFY changed)

public:
    static constexpr auto kHasSeenWelcome = "has_seen_welcome";

    // Starts loading the flag at once; without a store the flag stays false.
    explicit PreferencesProvider(std::optional<PreferencesStore> prefs, QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    bool hasSeenWelcome() const { return m_hasSeenWelcome; }
    // Stores the flag and then sets it; a failed write is logged and changes nothing. Called
    // before the flag was read, it is kept: the read that follows does not undo it.
    Q_INVOKABLE void markWelcomeScreenSeen();

signals:
    void changed();

private:
    void load();

    std::optional<PreferencesStore> m_prefs;
    bool m_isLoading = true;
    bool m_hasSeenWelcome = false;
};

}  // namespace zuvelo
