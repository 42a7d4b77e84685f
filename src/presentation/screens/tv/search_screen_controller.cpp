#include "presentation/screens/tv/search_screen_controller.h"

#include "presentation/screens/tv/search_scorer.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/logging/log.h"

#include <QFutureWatcher>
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

void SearchScreenController::performSearch()
{
    m_debounce.stop();
    ++m_generation;  // whatever is on its way belongs to an older query now
    if (m_query.isEmpty()) {
        m_results.setChannels({});
        setSearching(false);
        emit resultsUpdated();
        return;
    }
    setSearching(true);
    m_debounce.start();
}

void SearchScreenController::startWorker()
{
    const quint64 generation = ++m_generation;
    ++m_searchesStarted;
    const QList<Channel> items = m_source ? m_source->channels() : QList<Channel>();
    const QString query = m_query;
    auto* watcher = new QFutureWatcher<QList<Channel>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // a newer search runs or the query changed: its answer decides
        m_results.setChannels(watcher->result());
        qCDebug(lcUi).noquote() << "🔍 SearchTV:" << m_results.count() << "results";
        setSearching(false);
        emit resultsUpdated();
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
