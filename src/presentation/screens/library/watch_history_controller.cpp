/*
 * Builds the rows of a watch-history page and leads an entry back to something the player can
 * open. Reads go to the source held by LibraryServices; the controller keeps the filter, the
 * language, one id awaiting deletion and two busy flags. play finds the item and hands over to
 * answer, which opens it or asks for the choice that playFrom carries out. Episodes not loaded yet
 * go through fetchThenPlay, which reports by playAnswered. remove, undoRemoval and commitRemoval
 * share the single pending id, so a new removal commits the one before.
 */
#include "presentation/screens/library/watch_history_controller.h"

#include "core/logging/log.h"
#include "core/utils/series_key.h"
#include "presentation/screens/library/library_services.h"
#include "services/navigation/routes.h"

namespace zuvelo {
namespace {

using library::DayLabel;
using library::HistoryKind;

// The name goes into the heading row and into the key that rows groups by. The switch has no
// default, so a compiler that checks enum switches can point out a new kind without a name.
QString dayKindName(DayLabel::Kind kind)
{
    switch (kind) {
    case DayLabel::Kind::today:
        return QStringLiteral("today");
    case DayLabel::Kind::yesterday:
        return QStringLiteral("yesterday");
    case DayLabel::Kind::weekday:
        return QStringLiteral("weekday");
    case DayLabel::Kind::date:
        return QStringLiteral("date");
    }
    return {};
}

// The episode of the entry among the loaded series, with its series: the one saved under its
// watch id, else one whose entry was saved under its former key (the player carries that over).
std::optional<std::pair<Episode, Series>> findEpisode(const QList<Series>& series, const WatchHistory& entry)
{
    // A watch id ends in ":<season>:<episode>": only episodes of those numbers need theirs made.
    const QStringList parts = entry.channelId().split(u':');
    // Counted from the end, so colons inside the series part do not shift the numbers:
    // "episode:a:b:2:5" gives season 2 and episode 5. With fewer than three parts, -1 stands for
    // no number.
    const int seasonNumber = parts.size() >= 3 ? parts[parts.size() - 2].toInt() : -1;
    const int episodeNumber = parts.size() >= 3 ? parts.last().toInt() : -1;
    std::optional<std::pair<Episode, Series>> former;
    for (const Series& show : series) {
        for (const Season& season : show.seasons()) {
            for (const Episode& episode : season.episodes()) {
                if (episode.seasonNumber() == seasonNumber && episode.episodeNumber() == episodeNumber &&
                    show.watchId(episode) == entry.channelId())
                    return std::pair{episode, show};
                // A former-key match is only remembered, the first one winning, because a later
                // episode may still match by watch id. The equal episode id is not enough: the key
                // must match the entry too.
                if (!former && episode.id() == entry.channelId()) {
                    if (const auto key = show.formerWatchKey(episode); key && key->matches(entry))
                        former = std::pair{episode, show};
                }
            }
        }
    }
    return former;
}

// The loaded series an episode's watch id belongs to ("episode:<series key>:<season>:<number>").
std::optional<Series> seriesOfWatchId(const QList<Series>& series, const QString& id)
{
    const QStringList parts = id.split(u':');
    // The series key may hold colons itself, so four parts are the minimum and the numbers are
    // read from the end.
    if (parts.size() < 4 || parts.first() != QLatin1StringView("episode"))
        return std::nullopt;
    // toInt gives 0 for text that is no number; the flags tell that from a real season 0.
    bool seasonOk = false;
    bool numberOk = false;
    const int season = parts[parts.size() - 2].toInt(&seasonOk);
    const int number = parts.last().toInt(&numberOk);
    if (!seasonOk || !numberOk)
        return std::nullopt;
    for (const Series& show : series) {
        // The id is made anew from each title and compared whole, so the key never has to be
        // turned back into a title.
        if (episodeIdentity(show.title(), season, number) == id)
            return show;
    }
    return std::nullopt;
}

// The name an entry is shown under. An episode saved before its series name was said once
// carries it twice ("Show - Show S01 E02"): it is shown as it is saved now.
QString shownName(const WatchHistory& entry)
{
    const QString& name = entry.channelName();
    const qsizetype cut = name.indexOf(QLatin1StringView(" - "));
    // Only episode entries are rewritten. A cut of -1 means no separator, and 0 means nothing
    // stands before it; both keep the name as saved.
    if (!entry.channelId().startsWith(QLatin1StringView("episode:")) || cut <= 0)
        return name;
    // For "Show - Show S01 E02" the cut is 4, so the parts passed on are "Show" and, from position
    // 7, "Show S01 E02".
    return episodeListingName(name.left(cut), name.mid(cut + 3));
}

}  // namespace

WatchHistoryController::WatchHistoryController(QObject* parent)
    : QObject(parent),
      m_services(LibraryServices::instance())
{
    // One signal notifies every property, so a change in the library makes QML read the rows
    // again.
    connect(&m_services, &LibraryServices::changed, this, &WatchHistoryController::changed);
}

WatchHistoryController::~WatchHistoryController()
{
    // The deletion may end after this object is gone; its coroutine holds its own copies and tests
    // a QPointer before emitting.
    commitRemoval();
}

void WatchHistoryController::setFilter(const QString& filter)
{
    // An unknown filter name is ignored, so the value QML reads back stays one that rows can
    // convert.
    if (filter == m_filter || !library::historyFilterFrom(filter))
        return;
    m_filter = filter;
    emit changed();
}

void WatchHistoryController::setLanguage(const QString& language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

// Judged on the whole history and not on the filter, so a chip without matches does not make the
// page empty. An entry awaiting deletion counts as gone: if it is the only one, this is already
// true.
bool WatchHistoryController::isEmpty() const
{
    const QList<WatchHistory> history = m_services.source().watchHistory();
    return std::ranges::all_of(history,
                               [&](const WatchHistory& e) { return e.channelId() == m_pendingRemoval; });
}

QVariantList WatchHistoryController::rows() const
{
    const LibrarySource& source = m_services.source();
    const auto filter = library::historyFilterFrom(m_filter).value_or(library::HistoryFilter::all);
    // Without a language set, the default locale words the day headings.
    const QLocale locale = m_language.isEmpty() ? QLocale() : QLocale(m_language);
    // Taken once, so all entries are labelled against the same moment even if midnight passes
    // during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    // Headings in the order their days first occur; a later entry joins its day's group.
    QList<QString> order;
    QHash<QString, QVariantList> groups;
    QHash<QString, QVariantMap> headings;
    for (const WatchHistory& e : source.watchHistory()) {
        if (e.channelId() == m_pendingRemoval)
            continue;
        const HistoryKind kind = library::historyKind(e, source.channelById(e.channelId()));
        if (!library::matchesFilter(filter, e, kind))
            continue;
        const DayLabel day = library::dayLabel(e.lastWatched().toLocalTime(), now, locale);
        // Kind and text together form the key, so equal texts of different kinds stay in separate
        // groups.
        const QString key = dayKindName(day.kind) + u'\n' + day.text;
        if (!groups.contains(key)) {
            order.append(key);
            headings.insert(key,
                            {{"header", true}, {"dayKind", dayKindName(day.kind)}, {"dayText", day.text}});
        }
        // An entry without a total duration is treated as live and never offers to resume,
        // whatever its progress.
        const bool live = e.totalDuration() <= 0;
        groups[key].append(QVariantMap{
            {"header", false},
            {"channelId", e.channelId()},
            {"name", shownName(e)},
            {"logo", e.channelLogo().value_or(QString())},
            {"group", e.channelGroup().value_or(QString())},
            {"isLive", live},
            {"progress", e.progress()},
            {"percent", int(std::lround(e.progress() * 100))},
            {"watched", library::formatDuration(e.watchDuration())},
            {"total", library::formatDuration(e.totalDuration())},
            {"resume", !live && e.progress() >= 0.05},
        });
    }
    // The hash has no order of its own, so the groups are laid out by the list of keys. Appending
    // a list adds its elements: two days with 2 and 1 entries give 5 flat rows.
    QVariantList rows;
    for (const QString& key : order) {
        rows.append(headings.value(key));
        rows.append(groups.value(key));
    }
    return rows;
}

// Returns a copy, which stays valid for the caller when the history changes later.
std::optional<WatchHistory> WatchHistoryController::entry(const QString& channelId) const
{
    for (const WatchHistory& e : m_services.source().watchHistory()) {
        if (e.channelId() == channelId)
            return e;
    }
    return std::nullopt;
}

// Tries the catalogue, then the loaded series, then a series whose episodes can be fetched. An id
// that is not in the history answers "none".
QVariantMap WatchHistoryController::play(const QString& channelId)
{
    const auto e = entry(channelId);
    if (!e)
        return {{"action", "none"}};
    const LibrarySource& source = m_services.source();
    if (source.channelById(channelId) || findEpisode(source.hierarchicalSeries(), *e))
        return answer(*e);
    // An episode of a series whose episodes were not needed yet in this run: fetched first.
    if (const auto show = seriesOfWatchId(source.hierarchicalSeries(), channelId)) {
        // One fetch at a time: a request made while one is out starts nothing and also answers
        // "loading".
        if (!m_fetching)
            fetchThenPlay(channelId, show->id());
        return {{"action", "loading"}};
    }
    qCDebug(lcUi).noquote() << "⚠️ History: the item is no longer in the catalogue";
    return {{"action", "unavailable"}};
}

QVariantMap WatchHistoryController::answer(const WatchHistory& entry)
{
    const double progress = entry.progress();
    // Asks only between the limits, both included: progress 0.5 asks, while 0.03 and 0.97 open
    // from the start. The total is tested first, so live entries open without a question.
    if (entry.totalDuration() <= 0 || progress < 0.05 || progress > 0.95) {
        open(entry, 0);
        return {{"action", "played"}};
    }
    return {{"action", "ask"},
            {"position", entry.watchDuration()},
            {"total", entry.totalDuration()},
            {"title", shownName(entry)}};
}

// The strings are taken by value because the coroutine runs on after the caller's references may
// have ended.
QCoro::Task<void> WatchHistoryController::fetchThenPlay(QString channelId, QString seriesId)
{
    QPointer<WatchHistoryController> self(this);
    m_fetching = true;
    qCDebug(lcUi).noquote() << "⏳ History: loading the episodes of the series";
    co_await m_services.source().fetchSeriesEpisodes(seriesId);
    // The controller may have been destroyed during the wait, so no member may be touched before
    // this test.
    if (!self)
        co_return;
    m_fetching = false;
    // Looked up again rather than carried over the wait, as the history may have changed
    // meanwhile.
    const auto e = entry(channelId);
    if (!e)
        co_return;
    if (findEpisode(m_services.source().hierarchicalSeries(), *e)) {
        // answer may already open the player here; the signal then carries "played", just as a
        // direct play would have returned it.
        emit playAnswered(channelId, answer(*e));
        co_return;
    }
    qCDebug(lcUi).noquote() << "⚠️ History: the item is no longer in the catalogue";
    emit playAnswered(channelId, {{"action", "unavailable"}});
}

void WatchHistoryController::playFrom(const QString& channelId, bool resume)
{
    // An id no longer in the history opens nothing. Resuming starts at the watched duration stored
    // in the entry.
    if (const auto e = entry(channelId))
        open(*e, resume ? e->watchDuration() : 0);
}

void WatchHistoryController::open(const WatchHistory& entry, int startPosition)
{
    const LibrarySource& source = m_services.source();
    Navigator& navigator = m_services.navigator();
    if (const auto item = source.channelById(entry.channelId())) {
        const auto type = item->contentType();
        // Live items, and those without a known type, are pushed bare, so the start position is
        // dropped; the others travel in a map that carries it.
        if (!type || *type == ContentType::live) {
            navigator.push(Routes::player, QVariant::fromValue(*item));
            return;
        }
        navigator.push(Routes::player, QVariantMap{{"channel", QVariant::fromValue(*item)},
                                                   {"type", *type == ContentType::vod ? "movie" : "episode"},
                                                   {"startPosition", startPosition}});
        return;
    }
    // Episodes known only through their series are pushed together with that series. When this
    // finds nothing either, no route is pushed.
    if (const auto found = findEpisode(source.hierarchicalSeries(), entry)) {
        navigator.push(Routes::player, QVariantMap{{"episode", QVariant::fromValue(found->first)},
                                                   {"series", QVariant::fromValue(found->second)},
                                                   {"type", "episode"},
                                                   {"startPosition", startPosition}});
    }
}

void WatchHistoryController::remove(const QString& channelId)
{
    commitRemoval();  // the earlier offer's snack bar gives way to this one
    // Set after the commit above, which would otherwise delete this entry at once and lose the
    // earlier id. From here on rows and isEmpty leave the entry out.
    m_pendingRemoval = channelId;
    emit changed();
}

void WatchHistoryController::undoRemoval()
{
    // Once commitRemoval has taken the id there is nothing left to undo, and a late call does
    // nothing.
    if (m_pendingRemoval.isEmpty())
        return;
    m_pendingRemoval.clear();
    emit changed();
}

void WatchHistoryController::commitRemoval()
{
    // The id is taken and cleared in one step, so a repeated call, such as the destructor's, does
    // not delete twice.
    const QString id = std::exchange(m_pendingRemoval, QString());
    if (id.isEmpty())
        return;
    // The name is read before the deletion starts, while the entry can still be found, for use in
    // the failure message; the id stands in when there is none.
    const auto removed = entry(id);
    const QString name = removed ? removed->channelName() : id;
    // The lambda captures nothing: captures would die with the temporary lambda at the first
    // suspension, while parameters are kept in the coroutine's frame.
    [](QPointer<WatchHistoryController> self, LibrarySource* source, QString id,
       QString name) -> QCoro::Task<void> {
        try {
            co_await source->deleteWatchHistory(id);
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << "⚠️ History: removal failed:" << e.what();
            if (self)
                emit self->removalFailed(name);
        }
    }(this, &m_services.source(), id, name);
}

void WatchHistoryController::clearAll()
{
    [](QPointer<WatchHistoryController> self, LibrarySource* source) -> QCoro::Task<void> {
        try {
            co_await source->clearWatchHistory();
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << "⚠️ History: clearing failed:" << e.what();
            if (self)
                emit self->clearFailed();
            // Leaves here so that cleared does not follow clearFailed.
            co_return;
        }
        if (self)
            emit self->cleared();
    }(this, &m_services.source());
}

void WatchHistoryController::refresh()
{
    // A second call during a load is dropped, so the flag belongs to one load and its end clears
    // it rightly.
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit changed();
    [](QPointer<WatchHistoryController> self, LibrarySource* source) -> QCoro::Task<void> {
        co_await source->loadWatchHistory();
        if (!self)
            co_return;
        self->m_refreshing = false;
        emit self->changed();
    }(this, &m_services.source());
}

}  // namespace zuvelo
