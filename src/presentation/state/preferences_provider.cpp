#include "presentation/state/preferences_provider.h"

#include "core/logging/log.h"

#include <QTimer>

namespace zuvelo {

PreferencesProvider::PreferencesProvider(std::optional<PreferencesStore> prefs, QObject* parent)
    : QObject(parent),
      m_prefs(std::move(prefs))
{
    // Listeners connect after construction; the load reports on the next turn of the loop.
    QTimer::singleShot(0, this, &PreferencesProvider::load);
}

void PreferencesProvider::load()
{
    try {
        // A mark made before this read is already stored: it stays whatever the read says.
        if (m_prefs && !m_hasSeenWelcome)
            m_hasSeenWelcome = m_prefs->get<bool>(QString::fromLatin1(kHasSeenWelcome)).value_or(false);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error loading preferences:" << e.what();
    }
    m_isLoading = false;
    emit changed();
}

void PreferencesProvider::markWelcomeScreenSeen()
{
    try {
        if (m_prefs)
            m_prefs->set(QString::fromLatin1(kHasSeenWelcome), true);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error marking welcome screen as seen:" << e.what();
        return;
    }
    m_hasSeenWelcome = true;
    emit changed();
}

}  // namespace zuvelo
