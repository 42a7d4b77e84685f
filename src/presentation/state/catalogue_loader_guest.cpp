// The guest catalogue's road into the signed-in model, for an account without a catalogue of its
// own (no credentials, or not active).
#include "presentation/state/catalogue_loader.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "presentation/state/user_library.h"

#include <QPointer>

namespace zuvelo {

// Reads the guest catalogue, puts it in place with setChannels, then loads categories, favourites
// and watch history in that order, and reports the outcome through changed(). The loader can be
// destroyed during a wait, so self is tested after each co_await before a member is touched. A
// failed read empties the catalogue and sets error(), while an empty list sets only a message and
// skips the library. While the loader lives, the paths shown end with m_isLoading false.
QCoro::Task<void> CatalogueLoader::loadGuestContentForUser()
{
    QPointer<CatalogueLoader> self(this);
    m_isLoading = true;
    m_loadingProgress = 0;
    m_loadingMessage = tr("Preparing your entertainment...");
    m_error.reset();
    emit changed();

    QList<Channel> items;
    try {
        items = co_await m_services.fetchPublicContent();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // Offline is a failure to report, not an empty library.
        qCWarning(lcCatalogue).noquote() << "❌ Failed to read the guest catalogue:" << errorText(e);
        m_catalogueOwner.clear();
        setChannels({});
        m_isLoading = false;
        m_loadingMessage.reset();
        m_error = tr("Unable to load content. Please check your internet connection and try again.");
        emit changed();
        co_return;
    }
    if (!self)
        co_return;
    try {
        // An empty owner marks the lists as the guest's, so a later load for the signed-in user is
        // not skipped as already done.
        m_catalogueOwner.clear();
        setChannels(std::move(items));
        if (m_channels.isEmpty()) {
            m_isLoading = false;
            m_loadingProgress = 1;
            m_loadingMessage = tr("The content library is being updated. Please check back soon.");
            emit changed();
            co_return;
        }
        // Each of these only logs its failure; the next still runs.
        co_await loadCategories();
        if (!self)
            co_return;
        // The inner try keeps a failure here away from the outer catch, which would report the
        // whole load as failed although the catalogue is already in place.
        try {
            co_await m_library.loadFavorites();
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue).noquote() << "⚠️ Guest favourites:" << errorText(e);
        }
        if (!self)
            co_return;
        try {
            co_await m_library.loadWatchHistory();
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue).noquote() << "⚠️ Guest watch history:" << errorText(e);
        }
        if (!self)
            co_return;
        m_isLoading = false;
        m_loadingProgress = 1;
        m_error.reset();
        m_loadingMessage = tr("Free content is ready!");
        qCDebug(lcCatalogue) << "✅ Guest catalogue loaded:" << m_channels.size() << "items";
        emit changed();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        qCWarning(lcCatalogue).noquote() << "❌ Guest catalogue:" << errorText(e);
        m_error = tr("Failed to load free content. Please try again or contact support.");
        m_isLoading = false;
        emit changed();
    }
}

}  // namespace zuvelo
