/*
 * Backs the page of one catalogue item: setItem stores the record, info derives what the page
 * shows, and the play methods push the player route with it. Toggling the favourite and planning a
 * movie's start are coroutines that share m_busy, so one blocks the other and repeated taps are
 * ignored. After their wait both check that the controller still exists before touching it.
 * Without a context, the actions do nothing. The free functions turn store exceptions into
 * ordinary results, so the coroutines here need no handling of their own.
 */
#include "presentation/screens/details/item_detail_controller.h"

#include "core/config/build_settings.h"
#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "presentation/screens/details/detail_services.h"
#include "services/navigation/navigator.h"
#include "services/navigation/routes.h"

#include <QPointer>

namespace zuvelo {
namespace {

// Leaves the key out for a missing or empty value, so a page has one case to test instead of two.
void put(QVariantMap& map, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        map.insert(QString::fromLatin1(key), *value);
}

}  // namespace

QCoro::Task<FavoriteOutcome> toggleFavoriteOf(DetailServices& services, QString id)
{
    // Read before the toggle, since afterwards the service may already answer with the new state.
    const bool wasFavorite = services.isFavorite(id);
    bool ok = false;
    try {
        ok = co_await services.toggleFavorite(id);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "⚠️ Favourite change failed:" << errorText(e);
    }
    // The second value is the direction asked for, not proof of a change: a refused or failed add
    // gives ok false with added true.
    co_return FavoriteOutcome{ok, !wasFavorite};
}

QCoro::Task<ResumePlan> resumePlanOf(DetailServices& services, QString id,
                                     std::optional<FormerWatchKey> former)
{
    std::optional<SavedPosition> saved;
    try {
        saved = co_await services.savedPosition(id, former);
    } catch (const std::exception& e) {
        // The player still opens, from the start, rather than the button doing nothing.
        qCWarning(lcUi).noquote() << "⚠️ Saved position unreadable:" << errorText(e);
        saved.reset();
    }
    // With nothing saved, or after a failed read, this yields the default plan: no question and no
    // start position.
    co_return DetailRules::resumePlanFor(saved);
}

QVariantMap itemTile(const Channel& item)
{
    QVariantMap tile{{QStringLiteral("channel"), QVariant::fromValue(item)},
                     {QStringLiteral("id"), item.id()},
                     {QStringLiteral("name"), item.name()}};
    put(tile, "logo", item.logo());
    return tile;
}

ItemDetailController::ItemDetailController(QObject* parent)
    : ItemDetailController(RootInstance<DetailsContext>::get(), parent)
{}

ItemDetailController::ItemDetailController(DetailsContext* context, QObject* parent)
    : QObject(parent),
      m_context(context)
{
    if (m_context) {
        // The notifier is a plain QObject, so the connection is made by signal name. The compiler
        // can't check it: a notifier without changed() only shows up as a warning at run time.
        if (QObject* notifier = m_context->services().changeNotifier())
            connect(notifier, SIGNAL(changed()), this, SIGNAL(favoriteChanged()));
    }
}

void ItemDetailController::setItem(const QVariant& item)
{
    // Only an exact Channel is accepted. Converting anything else would give a default record and
    // blank the page, so the former item stays instead.
    if (item.metaType() != QMetaType::fromType<Channel>()) {
        qCWarning(lcUi).noquote() << "⚠️ Detail page: the item must be a channel record";
        return;
    }
    m_item = item.value<Channel>();
    emit itemChanged();
    // The favourite state is looked up by the item's id, so a new item can change it as well.
    emit favoriteChanged();
}

QVariantMap ItemDetailController::info() const
{
    const Channel& c = m_item;
    QVariantMap map{{QStringLiteral("id"), c.id()},
                    {QStringLiteral("name"), c.name()},
                    {QStringLiteral("title"), DetailRules::cleanTitle(c.name())},
                    {QStringLiteral("url"), c.url()}};
    put(map, "logo", c.logo());
    put(map, "group", c.group());
    put(map, "duration", c.duration());
    put(map, "backdrop", c.tmdbBackdropUrl());
    const QString nameYear = DetailRules::yearInName(c.name());
    if (!nameYear.isEmpty())
        map.insert(QStringLiteral("nameYear"), nameYear);
    // A name "Alien (1979)" without a release year gives "year" 1979. With a release year of 1980,
    // "year" is 1980 and "nameYear" stays 1979.
    if (const auto year = c.releaseYear(); year && !year->isEmpty())
        map.insert(QStringLiteral("year"), *year);
    else if (!nameYear.isEmpty())
        map.insert(QStringLiteral("year"), nameYear);
    if (const auto overview = c.tmdbOverview(); overview && !overview->isEmpty())
        map.insert(QStringLiteral("synopsis"), *overview);
    else
        put(map, "synopsis", c.description());
    // Colour and votes depend on the rating, so a vote count without one is left out. A rating of
    // 7.8 with 1,300 votes gives green and "1.3K votes".
    if (const auto rating = c.tmdbRating()) {
        map.insert(QStringLiteral("rating"), *rating);
        map.insert(QStringLiteral("ratingColor"), DetailRules::ratingColor(*rating));
        if (const auto votes = c.tmdbVoteCount())
            map.insert(QStringLiteral("votes"), DetailRules::voteCountText(*votes));
    }
    // A list shorter than the limit is taken whole, as mid stops at its end; the same holds for
    // the cast below.
    if (const auto genres = c.genresJson(); genres && !genres->isEmpty())
        map.insert(QStringLiteral("genres"), genres->mid(0, 3));
    if (const auto cast = c.castJson(); cast && !cast->isEmpty())
        map.insert(QStringLiteral("cast"), cast->mid(0, 6));
    if (!c.url().isEmpty())
        map.insert(QStringLiteral("protocol"), DetailRules::protocolOf(c.url()));
    return map;
}

bool ItemDetailController::isFavorite() const
{
    return m_context && !m_item.id().isEmpty() && m_context->services().isFavorite(m_item.id());
}

void ItemDetailController::loadRelatedMovies()
{
    if (!m_context)
        return;
    // Cleared first, so a second call replaces the tiles instead of doubling them. The signal
    // follows even when no film is found.
    m_related.clear();
    for (const Channel& item : DetailRules::relatedMovies(m_item, m_context->services().channels()))
        m_related.append(itemTile(item));
    emit relatedMoviesChanged();
}

void ItemDetailController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ItemDetailController::toggleFavorite()
{
    // The task runs up to its first wait within this call, so m_busy is already set when a second
    // tap arrives. Nobody awaits the task; its result comes back through signals.
    if (m_context && !m_busy && !m_item.id().isEmpty())
        runToggle();
}

QCoro::Task<> ItemDetailController::runToggle()
{
    QPointer<ItemDetailController> self(this);
    setBusy(true);
    const QString id = m_item.id();
    const FavoriteOutcome outcome = co_await toggleFavoriteOf(m_context->services(), id);
    if (!self)
        co_return;  // the page closed meanwhile: nothing to tell
    // Busy ends before the signals go out, so a handler of favoriteToggled can start the next
    // action at once.
    setBusy(false);
    emit favoriteChanged();
    emit favoriteToggled(outcome.ok, outcome.added);
}

void ItemDetailController::playLive()
{
    if (!m_context)
        return;
    qCDebug(lcUi).noquote() << "▶️ Detail: watching live" << m_item.name();
    m_context->navigator().push(QString::fromLatin1(Routes::player),
                                QVariantMap{{QStringLiteral("channel"), QVariant::fromValue(m_item)},
                                            {QStringLiteral("type"), QStringLiteral("live")}});
}

void ItemDetailController::playItem()
{
    // Pushes the bare record, while playLive and openMovie push a map with "channel" and "type".
    // The player route therefore has to take both shapes.
    if (m_context)
        m_context->navigator().push(QString::fromLatin1(Routes::player), QVariant::fromValue(m_item));
}

void ItemDetailController::playMovie()
{
    if (m_context && !m_busy)
        runPlayMovie();
}

QCoro::Task<> ItemDetailController::runPlayMovie()
{
    QPointer<ItemDetailController> self(this);
    setBusy(true);
    const QString id = m_item.id();
    const std::optional<FormerWatchKey> none;  // a film has one id on every road
    const ResumePlan plan = co_await resumePlanOf(m_context->services(), id, none);
    // The page may have closed during the read; going on would write to a destroyed object and
    // open a player nobody asked for any more.
    if (!self)
        co_return;
    setBusy(false);
    // The player isn't opened on this path. The page has to call openMovie with the user's choice.
    if (plan.ask) {
        emit resumeAsked(plan.position, plan.total);
        co_return;
    }
    // Tests whether a start is present, not its value: a start of 0 is passed on as 0 and means
    // from the beginning, while no start becomes a null.
    openMovie(plan.start ? QVariant(*plan.start) : QVariant());
}

void ItemDetailController::openMovie(const QVariant& start)
{
    if (!m_context)
        return;
    qCDebug(lcUi).noquote() << "▶️ Detail: playing" << m_item.name() << "from" << start;
    // A null start stays null instead of turning into 0 through toInt, which keeps "no start
    // given" apart from "start at 0".
    m_context->navigator().push(QString::fromLatin1(Routes::player),
                                QVariantMap{{QStringLiteral("channel"), QVariant::fromValue(m_item)},
                                            {QStringLiteral("type"), QStringLiteral("movie")},
                                            {QStringLiteral("startPosition"),
                                             start.isNull() ? QVariant() : QVariant(start.toInt())}});
}

QString ItemDetailController::shareText() const
{
    const QString name = m_item.name();
    const QString link = QStringLiteral("Download: ") + QString::fromUtf8(settings::kShareLink);
    // The group's name picks the wording, not the item's kind; an item without a group gets the
    // live text.
    if (m_item.group().value_or(QString()).toLower().contains(QLatin1StringView("movie")))
        return QStringLiteral("Just discovered \"%1\"! 🎬\n\nLooks amazing! Watch it on Zuvelo!\n").arg(name) +
               link;
    return QStringLiteral("Check out %1 on Zuvelo! 📺\n\nStream it live now!\n").arg(name) + link;
}

}  // namespace zuvelo
