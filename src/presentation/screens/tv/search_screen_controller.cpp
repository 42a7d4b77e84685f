/*
 * Runs a typed search over the catalogue off the UI thread and keeps its results up to date. A
 * changed query goes through performSearch, which restarts the debounce timer, and the timer's end
 * calls startWorker. A change of the catalogue goes through onSourceChanged to followCatalogue,
 * which searches the same query again and merges the answer into the results shown. Both paths
 * share m_generation, which marks old answers, and m_searched, the list last searched.
 */
#include "presentation/screens/tv/search_screen_controller.h"

#include "presentation/screens/tv/search_scorer.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/logging/log.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace zuvelo {

SearchScreenController::SearchScreenController(QObject* parent)
    : SearchScreenController(TVServices::instance().source(), parent)
{}

SearchScreenController::SearchScreenController(TVCatalogueSource* source, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_results(QLatin1StringView("/t/p/w300"))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SearchScreenController::startWorker);
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &SearchScreenController::onSourceChanged);
}

void SearchScreenController::setDebounceInterval(int ms)
{
    if (ms == m_debounce.interval())
        return;
    m_debounce.setInterval(std::max(ms, 0));
    emit debounceIntervalChanged();
}

void SearchScreenController::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    performSearch();
}

// Each branch goes through setQuery, so a key that leaves the query as it was, such as clear on an
// empty query, starts no search.
void SearchScreenController::pressKey(const QString& label)
{
    if (label == QStringLiteral("⌫")) {
        if (!m_query.isEmpty())
            setQuery(m_query.chopped(1));
    } else if (label == QStringLiteral("␣")) {
        setQuery(m_query + QLatin1Char(' '));
    } else if (label == QStringLiteral("❌")) {
        setQuery(QString());
    } else {
        setQuery(m_query + label.toLower());
    }
}

// Each change restarts the full wait: with 300 ms, keys at 0, 200 and 400 ms give one search, at
// 700 ms. Searching is already true during the wait, which also keeps onSourceChanged from
// starting a follow. An empty query skips the wait and clears the results at once.
void SearchScreenController::performSearch()
{
    m_debounce.stop();
    ++m_generation;  // whatever is on its way belongs to an older query now
    if (m_query.isEmpty()) {
        m_results.setChannels({});
        m_searched = {};  // nothing to follow: a replaced catalogue is not held for it
        setSearching(false);
        emit resultsUpdated();
        return;
    }
    setSearching(true);
    m_debounce.start();
}

// The list and the query are copied into the worker's function, so it never touches the
// controller, which may change or be destroyed meanwhile. Without a source the search runs over an
// empty list and still ends in the normal way, with searching set back to false.
void SearchScreenController::startWorker()
{
    const quint64 generation = ++m_generation;
    ++m_searchesStarted;
    const QList<Channel> items = m_source ? m_source->channels() : QList<Channel>();
    m_searched = items;
    const QString query = m_query;
    auto* watcher = new QFutureWatcher<QList<Channel>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, query] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // a newer search runs or the query changed: its answer decides
        m_results.setChannels(watcher->result());
        qCDebug(lcUi).noquote() << "🔍 SearchTV:" << m_results.count() << "results for" << query.size()
                                << "characters";
        // Must come before the onSourceChanged call below, which returns at once while a search is
        // marked as running.
        setSearching(false);
        emit resultsUpdated();
        onSourceChanged();  // a catalogue that came while the search ran
    });
    watcher->setFuture(QtConcurrent::run([items, query] { return SearchScorer(query).rank(items); }));
}

void SearchScreenController::onSourceChanged()
{
    // A typed search on its way reads the catalogue itself; one follow at a time.
    if (m_query.isEmpty() || m_searching || m_following || !m_source)
        return;
    QList<Channel> items = m_source->channels();
    // QList shares its buffer between copies, so the same address and size mean the same list
    // without comparing items. This holds because m_searched keeps the old buffer alive.
    if (items.constData() == m_searched.constData() && items.size() == m_searched.size())
        return;  // a progress step: the same items
    followCatalogue(std::move(items));
}

void SearchScreenController::followCatalogue(QList<Channel> items)
{
    m_following = true;
    m_searched = items;
    // Read but not raised: a follow belongs to the current query and must not make a typed
    // search's answer look old.
    const quint64 generation = m_generation;  // a key pressed meanwhile drops this answer
    const QString query = m_query;
    auto* watcher = new QFutureWatcher<QList<Channel>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Cleared before the generation test, since an early return with it still set would block
        // every later follow.
        m_following = false;
        if (generation != m_generation)
            return;  // the query changed: its own search reads the catalogue
        // The results shown keep their places while they still match; new matches go after them.
        const QList<Channel> ranked = watcher->result();
        // The ranked list has at most kResultLimit entries, so a shown item stays only while it is
        // among them. With A, B, C shown and D, C, A ranked, the new list is A, C, D: B goes, A
        // and C keep their order, and D joins at the end.
        QSet<QString> matching;
        for (const Channel& item : ranked)
            matching.insert(item.id());
        QList<Channel> next;
        QSet<QString> kept;
        for (const Channel& shown : m_results.channels()) {
            if (matching.contains(shown.id())) {
                next.append(shown);
                kept.insert(shown.id());
            }
        }
        for (const Channel& item : ranked) {
            if (next.size() >= SearchScorer::kResultLimit)
                break;
            if (!kept.contains(item.id()))
                next.append(item);
        }
        m_results.setChannels(std::move(next), KeyedListModel::Cause::notice);
        qCDebug(lcUi).noquote() << "🔍 SearchTV:" << m_results.count() << "results in the updated catalogue";
        emit resultsUpdated();
        // Looks for a catalogue that arrived during this follow. The chain ends once the source's
        // list is the one in m_searched.
        onSourceChanged();
    });
    watcher->setFuture(QtConcurrent::run([items, query] { return SearchScorer(query).rank(items); }));
}

void SearchScreenController::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}

void SearchScreenController::openResult(int index)
{
    if (index < 0 || index >= m_results.count())
        return;
    TVServices::instance().openPlayer(m_results.channelAt(index));
}

}  // namespace zuvelo
