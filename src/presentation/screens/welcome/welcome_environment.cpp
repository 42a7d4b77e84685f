#include "presentation/screens/welcome/welcome_environment.h"

#include "core/utils/tv_focus_helper.h"
#include "presentation/state/preferences_provider.h"

#include <stdexcept>

namespace zuvelo {

bool AppWelcomeEnvironment::requiresQRLogin() const
{
    // The size test does not matter on the desktop, where this is always false.
    return TVFocusHelper::requiresQRLogin(QSizeF(1920, 1080));
}

void AppWelcomeEnvironment::markWelcomeScreenSeen()
{
    m_preferences.markWelcomeScreenSeen();
}

void AppWelcomeEnvironment::saveTextSetting(const QString& key, const QString& value)
{
    if (!m_store)
        throw std::runtime_error("the preferences store is not open");
    m_store->set(key, value);
}

}  // namespace zuvelo
