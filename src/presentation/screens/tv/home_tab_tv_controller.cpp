/*
 * Feeds the TV home with hero items and content rows computed from the catalogue. A change of the
 * source, or a call from QML, reaches load, which starts compute unless one is running or the list
 * is unchanged. The coroutine awaits the rotation, falls back to simple sections if that throws,
 * and hands the result to apply, which updates the hero, merges the rows and records which list
 * was used. Changes that arrive meanwhile set m_pending, and apply then calls load again. The
 * hero's channels and their QML maps are always replaced together by setHero.
 */
#include "presentation/screens/tv/home_tab_tv_controller.h"

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/utils/tmdb_image.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <random>

namespace zuvelo {
namespace {

// The names the hero looks for, in this order; matched exactly.
constexpr const char* kHeroSources[] = {"Trending",       "New Content",         "Continue Watching",
                                        "You Might Like", "Recommended for You", "Featured"};

// Treats a missing text and an empty one alike, so that heroMap can move on to its next choice of
// picture in both cases.
QString nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : QString();
}

QVariantMap heroMap(const Channel& channel)
{
    // The choice goes from the TMDB backdrop to the TMDB poster and then to the channel's logo.
    // The logo is used as it is, while the TMDB paths are turned into addresses with an image
    // size.
    QString backdrop;
    if (const QString path = nonEmpty(channel.tmdbBackdropPath()); !path.isEmpty())
        backdrop = tmdbImageAddress(QLatin1StringView("/t/p/original"), path);
    else if (const QString poster = nonEmpty(channel.tmdbPosterPath()); !poster.isEmpty())
        backdrop = tmdbImageAddress(QLatin1StringView("/t/p/w1280"), poster);
    else
        backdrop = channel.logo().value_or(QString());
    // A missing rating becomes NaN and not 0, so the value stays a number in QML and can still be
    // told from a real rating of zero.
    const auto rating = channel.tmdbRating();
    return QVariantMap{{"id", channel.id()},
                       {"title", channel.name()},
                       {"overview", channel.tmdbOverview().value_or(QString())},
                       {"imageUrl", channel.logo().value_or(QString())},
                       {"backdropUrl", backdrop},
                       {"rating", rating ? *rating : qQNaN()},
                       {"year", channel.releaseYear().value_or(QString())},
                       {"duration", channel.duration().value_or(QString())},
                       {"genres", channel.genresJson().value_or(QStringList())}};
}

}  // namespace

HomeTabTVController::HomeTabTVController(QObject* parent)
    : HomeTabTVController(TVServices::instance().source(), TVServices::instance().rotation(), parent)
{}

HomeTabTVController::HomeTabTVController(TVCatalogueSource* source, ContentRotationService* rotation,
                                         QObject* parent)
    : QObject(parent),
      m_source(source),
      m_rotation(rotation)
{
    if (!m_rotation) {
        // Without the app's preferences nothing is remembered. It outlives every tab, since a
        // rotation still running when its tab closes goes on to its end.
        static ContentRotationService unremembered;
        m_rotation = &unremembered;
    }
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &HomeTabTVController::onSourceChanged);
}

HomeTabTVController::~HomeTabTVController() = default;

int HomeTabTVController::catalogueCount() const
{
    return m_source ? m_source->channelCount() : 0;
}

bool HomeTabTVController::catalogueLoading() const
{
    return m_source && m_source->isLoading();
}

double HomeTabTVController::loadingProgress() const
{
    return m_source ? m_source->loadingProgress() : 0;
}

QString HomeTabTVController::loadingMessage() const
{
    return m_source ? m_source->loadingMessage() : QString();
}

bool HomeTabTVController::accountWithoutPlaylist() const
{
    return m_source && m_source->accountWithoutPlaylist();
}

QString HomeTabTVController::loadError() const
{
    return m_source ? redact(m_source->loadError()) : QString();
}

void HomeTabTVController::checkAgain()
{
    // A load already under way is left alone, so repeated presses do not start another on top of
    // it.
    if (m_source && !m_source->isLoading())
        m_source->loadLastPlaylist();
}

bool HomeTabTVController::isCurrent(const QList<Channel>& items) const
{
    // Copies of a QList share one buffer until one is modified, so an unchanged catalogue gives
    // the same address and no items need comparing. An equal list in another buffer counts as new
    // and is computed again.
    return items.constData() == m_computedData && items.size() == m_computedSize;
}

void HomeTabTVController::load()
{
    if (m_running) {
        qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Skipping load - already loading or loaded";
        return;
    }
    QList<Channel> items = m_source ? m_source->channels() : QList<Channel>();
    if (m_loaded && isCurrent(items)) {
        qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Skipping load - already loading or loaded";
        return;
    }
    // An empty catalogue leaves the state untouched, so rows and hero items already shown stay.
    if (items.isEmpty()) {
        qCDebug(lcUi).noquote() << "🏠 HomeTabTV: No channels available";
        return;
    }
    // Set before the signal, so a slot that calls load in response returns early instead of
    // starting a second computation.
    m_running = true;
    emit stateChanged();
    compute(std::move(items));
}

QCoro::Task<> HomeTabTVController::compute(QList<Channel> items)
{
    // The controller can be destroyed while the coroutine is suspended. The guard then turns null,
    // and no member may be touched after the await until it has been checked.
    QPointer<HomeTabTVController> self(this);
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Loading content from" << items.size() << "channels";
    QList<RotatedSection> sections;
    bool failed = false;
    try {
        // The rotation gets its own handle to move from. Moving items itself would lose the list
        // that the fallback needs and whose buffer address apply records.
        QList<Channel> input = items;
        QList<WatchHistory> history;
        sections = co_await m_rotation->getRotatedContent(std::move(input), std::move(history));
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "🏠 HomeTabTV: Error getting rotated content:" << errorText(e);
        failed = true;
    }
    if (!self)
        co_return;
    // Fallback sections go through apply like any others, so the catalogue counts as computed and
    // load does not retry the rotation until the list changes.
    if (failed)
        sections = buildFallbackContent(items);
    QStringList names;
    for (const RotatedSection& section : std::as_const(sections))
        names.append(section.title);
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Rotated content keys:" << names.join(QStringLiteral(", "));
    apply(items, sections);
}

void HomeTabTVController::apply(const QList<Channel>& items, const QList<RotatedSection>& sections)
{
    // Taken before m_loaded is set below, since both the hero choice and the single contentChanged
    // signal depend on it.
    const bool first = !m_loaded;
    const RotatedSection* source = heroSource(sections);
    const QList<Channel> heroSourceItems = source ? source->items : items.mid(0, kHeroItems);
    if (source)
        qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Using \"" + source->title + "\" for hero ("
                                << source->items.size() << "items)";
    else
        qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Using fallback channels for hero";
    // The first result is shown even if the banner is held, as there is nothing yet to keep in
    // place. Later ones wait in m_pendingHero while it is held, and a newer result replaces one
    // still waiting.
    if (first || !m_heroHeld)
        setHero(heroSourceItems.mid(0, kHeroItems));
    else
        m_pendingHero = heroSourceItems.mid(0, kHeroItems);
    m_rows.merge(sections);
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Loaded" << m_heroMaps.size() << "hero items," << m_rows.count()
                            << "rows";
    // All of this state is settled before the signals go out, so their slots see a finished load
    // and may call load themselves.
    m_computedData = items.constData();
    m_computedSize = items.size();
    m_running = false;
    m_loaded = true;
    if (first)
        emit contentChanged();
    emit stateChanged();
    // However many changes came in during the computation, one more call is enough, because load
    // reads the source's current list and returns if it is the one just computed. The flag is
    // cleared first so that the next run can set it anew.
    if (m_pending) {
        m_pending = false;
        load();
    }
}

void HomeTabTVController::setHeroHeld(bool held)
{
    if (held == m_heroHeld)
        return;
    m_heroHeld = held;
    emit heroHeldChanged();
    // Later, not in the middle of the key handling that moved the focus off the banner.
    if (!held && m_pendingHero)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the call is queued: by the time it runs the banner may be
                // held once more, or another result may already have been shown and the waiting
                // one dropped.
                if (!m_heroHeld && m_pendingHero)
                    setHero(*m_pendingHero);
            },
            Qt::QueuedConnection);
}

void HomeTabTVController::setHero(QList<Channel> items)
{
    // Dropped even when the items turn out equal, so an older waiting result cannot replace a
    // newer one later. The argument is a separate list handle, so this does not affect it when the
    // caller passed the waiting list itself.
    m_pendingHero.reset();
    if (items == m_heroChannels)
        return;
    m_heroChannels = std::move(items);
    m_heroMaps.clear();
    // The maps keep the order of the channels, because playHero and showHeroInfo use the index of
    // a shown map to pick the channel.
    for (const Channel& channel : std::as_const(m_heroChannels))
        m_heroMaps.append(heroMap(channel));
    emit heroChanged();
}

void HomeTabTVController::onSourceChanged()
{
    // Sent on every notice, before any decision about recomputing, since the count, progress,
    // message and error properties all rely on this signal.
    emit catalogueChanged();
    if (m_running) {
        m_pending = true;
        return;
    }
    if (m_source && !m_source->channels().isEmpty())
        load();
}

const RotatedSection* HomeTabTVController::heroSource(const QList<RotatedSection>& sections)
{
    // The names form the outer loop, so their order decides and not that of the sections: with
    // "Featured" before "Trending" in the list, "Trending" is still chosen unless it is empty. The
    // pointer returned leads into the caller's list and is valid only as long as that list is
    // unchanged.
    for (const char* name : kHeroSources)
        for (const RotatedSection& section : sections)
            if (section.title == QLatin1StringView(name) && !section.items.isEmpty())
                return &section;
    return nullptr;
}

QList<RotatedSection> HomeTabTVController::buildFallbackContent(const QList<Channel>& items)
{
    // Shuffling a copy leaves the catalogue's order intact for firstOf, which picks the first
    // movies and series in that order.
    QList<Channel> shuffled = items;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(QRandomGenerator::global()->generate()));
    const auto firstOf = [&items](ContentType type) {
        QList<Channel> found;
        for (const Channel& channel : items) {
            if (found.size() == kFallbackSize)
                break;
            if (channel.contentType() == type)
                found.append(channel);
        }
        return found;
    };
    // The three shuffled slices do not overlap. With 40 items "Featured" takes 0 to 14, "Popular"
    // 15 to 29 and "Discover" the last 10; with 15 or fewer the latter two are empty and merge
    // makes no rows for them. "Movies" and "Series" may repeat items from the slices.
    return {{QStringLiteral("Featured"), shuffled.mid(0, kFallbackSize)},
            {QStringLiteral("Popular"), shuffled.mid(kFallbackSize, kFallbackSize)},
            {QStringLiteral("Movies"), firstOf(ContentType::vod)},
            {QStringLiteral("Series"), firstOf(ContentType::series)},
            {QStringLiteral("Discover"), shuffled.mid(2 * kFallbackSize, kFallbackSize)}};
}

void HomeTabTVController::playHero(int index)
{
    if (index < 0 || index >= m_heroChannels.size())
        return;
    // The copy keeps the item intact even if the hero list is replaced while the player is being
    // opened.
    const Channel channel = m_heroChannels[index];
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Play" << channel.name();
    TVServices::instance().openPlayer(QVariant::fromValue(channel));
}

void HomeTabTVController::showHeroInfo(int index)
{
    if (index < 0 || index >= m_heroChannels.size())
        return;
    const Channel channel = m_heroChannels[index];
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Info" << channel.name();
    // "More Info" opens the item's own detail page: a series by its path, the others as pages.
    const auto type = channel.contentType();
    if (type == ContentType::series) {
        // The grouped series of that id when the catalogue has it, else one built from the entry
        // (the page then fetches its seasons).
        const QList<Series> known = m_source ? m_source->hierarchicalSeries() : QList<Series>();
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const Series& series) { return series.id() == channel.id(); });
        Series::Fields fields;
        fields.id = channel.id();
        fields.title = channel.name();
        fields.posterUrl = fields.backdropUrl = channel.logo();
        fields.genre = channel.group();
        fields.xtreamEpisodeCount = channel.episodeCount();
        TVServices::instance().openSeries(
            QVariant::fromValue(found != known.end() ? *found : Series(fields)));
    } else if (type == ContentType::live) {
        emit detailsRequested(QStringLiteral("LiveTVChannelDetailScreen"),
                              {{QStringLiteral("channel"), QVariant::fromValue(channel)}});
    } else {
        emit detailsRequested(QStringLiteral("MovieDetailScreen"),
                              {{QStringLiteral("movie"), QVariant::fromValue(channel)}});
    }
}

void HomeTabTVController::openItem(int row, int index)
{
    // The row model checks both indexes and returns a copy, so a position that is out of range
    // ends here without opening anything.
    const std::optional<Channel> channel = m_rows.channelAt(row, index);
    if (!channel)
        return;
    qCDebug(lcUi).noquote() << "🏠 HomeTabTV: Selected" << channel->name();
    TVServices::instance().openPlayer(QVariant::fromValue(*channel));
}

}  // namespace zuvelo
