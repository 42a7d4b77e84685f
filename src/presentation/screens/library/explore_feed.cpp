/*
 * Runs the vertical feed's state and the playback of its pages. ExploreFeed holds the items and
 * the current index, answers per-page questions from them and passes preloading to a manager that
 * may be absent. ExplorePagePlayer works for one page: its setters may come in any order,
 * openIfReady() opens the stream once engine and address are both there, and follow() then matches
 * the engine's pause state to the active flag. The two classes do not call each other; the page's
 * bindings have to join them.
 */
#include "presentation/screens/library/explore_feed.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "presentation/player/video_engine.h"
#include "presentation/screens/library/library_rules.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/state/explore_preload_manager.h"
#include "services/navigation/routes.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zuvelo {

ExploreFeed::ExploreFeed(QObject* parent) : QObject(parent), m_services(LibraryServices::instance())
{
    // The source has one signal for all changes, so this also fires when no favourite changed.
    connect(&m_services, &LibraryServices::changed, this, &ExploreFeed::favoritesChanged);
}

ExploreFeed::~ExploreFeed()
{
    // The preloader comes from the shared services and is not owned here, so the feed clears what
    // it holds on the way out.
    if (ExplorePreloadManager* preload = m_services.preload())
        preload->clearAll();
}

void ExploreFeed::setChannels(const QVariant& channels)
{
    // The route's list arrives as it is, or, once it has passed through QML, as a list of values.
    QList<Channel> items;
    if (channels.metaType() == QMetaType::fromType<QList<Channel>>()) {
        items = channels.value<QList<Channel>>();
    } else {
        // Values in the list that are not a Channel are dropped, and a variant that is no list
        // gives an empty feed.
        for (const QVariant& value : channels.toList()) {
            if (value.metaType() == QMetaType::fromType<Channel>())
                items.append(value.value<Channel>());
        }
    }
    m_items.setItems(std::move(items));
    emit channelsChanged();
    // The index itself has not moved, but indicator() also depends on the item count and has only
    // this signal to announce it.
    emit currentIndexChanged();
}

void ExploreFeed::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
    ExplorePreloadManager* preload = m_services.preload();
    // A negative index is stored and announced but asks for no preloading.
    if (preload && index >= 0)
        preload->preloadAdjacentChannels(index);
}

QVariantList ExploreFeed::indicator() const
{
    QVariantList bars;
    for (const int item : library::indicatorItems(m_items.count(), m_currentIndex))
        bars.append(item);
    return bars;
}

bool ExploreFeed::mayHoldPlayer(int page) const
{
    return library::mayHoldPlayer(page, m_currentIndex);
}

bool ExploreFeed::isActive(int page) const
{
    // The range check matters for an empty feed: the index starts at 0, which would otherwise make
    // page 0 active.
    return page >= 0 && page < m_items.count() && page == m_currentIndex;
}

bool ExploreFeed::isFavorite(int page) const
{
    // The bounds are tested first, so at() is never reached with a bad page.
    return page >= 0 && page < m_items.count() && m_services.isFavorite(m_items.at(page).id());
}

void ExploreFeed::toggleFavorite(int page)
{
    if (page >= 0 && page < m_items.count())
        m_services.toggleFavorite(m_items.at(page).id(), m_items.at(page).name());
}

void ExploreFeed::watch(int page)
{
    if (page < 0 || page >= m_items.count())
        return;
    const Channel item = m_items.at(page);
    qCDebug(lcUi).noquote() << "▶️ Explore: watching" << item.name();
    m_services.navigator().replace(Routes::player,
                                   QVariantMap{{"channel", QVariant::fromValue(item)}, {"guestMode", true}});
}

QString ExploreFeed::shareMessage(const Channel& item)
{
    // Lower-cased for matching only. "movie" is tested before "series", so a group named "Movie
    // Series" gets the movie text; an item without a group gets the live one.
    const QString group = item.group().value_or(QString()).toLower();
    const QString name = item.name();
    QString text;
    if (group.contains(QLatin1StringView("movie")))
        text = QStringLiteral("Discovering \"%1\" right now! 🎬\n\nThis looks so good! Watch it on Zuvelo!\n")
                   .arg(name);
    else if (group.contains(QLatin1StringView("series")))
        text = QStringLiteral("Binge-watching %1! 🍿\n\nAmazing series! Join me on Zuvelo!\n").arg(name);
    else
        text = QStringLiteral("Watching %1 live on Zuvelo! 📺\n\nStream it with me!\n").arg(name);
    return text + QStringLiteral("Download: ") + QString::fromUtf8(settings::kShareLink);
}

// Returns the text even when there is no clipboard. A page out of range returns an empty string
// and leaves the clipboard alone.
QString ExploreFeed::share(int page) const
{
    if (page < 0 || page >= m_items.count())
        return {};
    const QString text = shareMessage(m_items.at(page));
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return text;
}

void ExploreFeed::start()
{
    if (ExplorePreloadManager* preload = m_services.preload())
        preload->preloadExploreChannels(m_items.items());
}

void ExploreFeed::pauseAll()
{
    if (ExplorePreloadManager* preload = m_services.preload())
        preload->pauseAll();
}

QObject* ExplorePagePlayer::engine() const
{
    return m_engine.data();
}

void ExplorePagePlayer::setEngine(QObject* engine)
{
    // An object of another type casts to null and is held as no engine.
    auto* video = qobject_cast<VideoEngine*>(engine);
    if (video == m_engine)
        return;
    m_engine = video;
    if (m_engine) {
        connect(m_engine, &VideoEngine::opened, this, [this] {
            // The state must change before follow(), which acts only when it is "ready". The page
            // may have come on or gone off screen while the stream was opening, and this call
            // catches up.
            m_state = QStringLiteral("ready");
            follow();
            emit changed();
        });
        connect(m_engine, &VideoEngine::failed, this, [this](const QString& cause) {
            qCDebug(lcUi).noquote() << "Error initializing video player:" << cause;
            m_state = QStringLiteral("error");
            emit changed();
        });
    }
    // Opened after the connections are made, so that a signal raised during open() is not missed.
    openIfReady();
    emit changed();
}

void ExplorePagePlayer::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    // Lets the same engine open again for the new address; without it openIfReady() would return
    // early.
    m_opened = false;
    openIfReady();
    emit changed();
}

void ExplorePagePlayer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    follow();
    emit changed();
}

// Called by both setters, so whichever value arrives last starts the stream. m_opened keeps it to
// one open per address.
void ExplorePagePlayer::openIfReady()
{
    if (!m_engine || m_url.isEmpty() || m_opened)
        return;
    m_opened = true;
    m_state = QStringLiteral("opening");
    m_engine->open(m_url, m_active, std::nullopt);
}

void ExplorePagePlayer::follow()
{
    // The engine is driven by a toggle, so it is used only when the two disagree: paused while
    // active, or playing while inactive. When isPaused() differs from m_active, the engine already
    // does what the page wants.
    if (m_engine && m_state == QLatin1StringView("ready") && m_engine->isPaused() == m_active)
        m_engine->togglePause();
}

}  // namespace zuvelo
