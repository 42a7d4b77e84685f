#pragma once

#include "platform/storage/preferences_store.h"
#include "presentation/screens/welcome/welcome_controller.h"

#include <optional>

namespace zuvelo {

class PreferencesProvider;

// The app's side of the welcome screens: the welcome flag of the preferences model, the
// preferences store for the onboarding answers, and the device's sign-in kind.
class AppWelcomeEnvironment final : public WelcomeEnvironment {
public:
    AppWelcomeEnvironment(PreferencesProvider& preferences, std::optional<PreferencesStore> store)
        : m_preferences(preferences),
          m_store(std::move(store))
    {}
    bool requiresQRLogin() const override;
    void markWelcomeScreenSeen() override;
    void saveTextSetting(const QString& key, const QString& value) override;

private:
    PreferencesProvider& m_preferences;
    std::optional<PreferencesStore> m_store;
};

}  // namespace zuvelo
