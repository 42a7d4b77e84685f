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
        if (m_prefs)
            m_hasSeenWelcome = m_prefs->get<bool>(QString::fromLatin1(kHasSeenWelcome)).value_or(false);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error loading preferences:" << e.what();
        m_hasSeenWelcome = false;
    }
    m_isLoading = false;
    emit changed();
}

void PreferencesProvider::setHasSeenWelcome(bool seen)
{
    try {
        if (m_prefs)
            m_prefs->set(QString::fromLatin1(kHasSeenWelcome), seen);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Error saving preferences:" << e.what();
    }
    m_hasSeenWelcome = seen;
    emit changed();
}

}  // namespace zuvelo
