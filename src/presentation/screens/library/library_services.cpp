/*
 * Gives the library screens one shared way to the catalogue, the navigator and the preloader.
 * Controllers reach it through instance() and QML through create(), both backed by the same
 * RootInstance. Opening a favourite branches on library::isSeriesEntry(): series go through
 * openSeries(), other items straight to the player.
 */
#include "presentation/screens/library/library_services.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/library/library_rules.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {

// Source and navigator are kept as references and must outlive this object; the preloader may be
// null, so callers test it.
LibraryServices::LibraryServices(LibrarySource& source, Navigator& navigator, ExplorePreloadManager* preload,
                                 QObject* parent)
    : QObject(parent),
      m_source(source),
      m_navigator(navigator),
      m_preload(preload)
{
    connect(&m_source, &LibrarySource::changed, this, &LibraryServices::changed);
}

LibraryServices& LibraryServices::instance()
{
    // Dereferenced unchecked, and the controllers call it while being constructed, so the instance
    // must exist before them.
    return *RootInstance<LibraryServices>::get();
}

// QML calls this factory for the singleton, as the class has no default constructor.
LibraryServices* LibraryServices::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<LibraryServices>::forQml();
}

void LibraryServices::openFavorite(int row)
{
    const QList<Channel> favorites = m_source.favorites();
    if (row < 0 || row >= favorites.size())
        return;
    const Channel item = favorites.at(row);
    if (library::isSeriesEntry(item)) {
        openSeries(item);
        return;
    }
    qCDebug(lcUi).noquote() << "▶️ Favorites: playing" << item.name();
    m_navigator.push(Routes::player, QVariant::fromValue(item));
}

void LibraryServices::openSeries(const Channel& item)
{
    // Falls back to a record made from the item when no loaded series has its id.
    const Series series = library::seriesFor(item, m_source.hierarchicalSeries());
    qCDebug(lcUi).noquote() << "📺 Opening the series" << series.title();
    m_navigator.push(Routes::seriesDetail, QVariant::fromValue(series));
}

void LibraryServices::toggleFavorite(const QString& id, const QString& name)
{
    // The values are parameters, not captures: a coroutine copies its parameters into its frame,
    // while captures would die with this temporary lambda at the first suspension.
    [](QPointer<LibraryServices> self, QString id, QString name) -> QCoro::Task<void> {
        const bool stored = co_await self->m_source.toggleFavorite(id);
        // This object may be gone by the time the store answers, hence the check of the QPointer
        // before the signal.
        if (self && !stored)
            emit self->favoriteFailed(name);
    }(this, id, name);
}

void LibraryServices::goHome()
{
    m_navigator.go(Routes::home);
}

}  // namespace zuvelo
