#pragma once

#include "presentation/screens/tv/poster_grid_model.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class TVCatalogueSource;

// The TV search's data: the query typed on the on-screen keyboard, the debounced search that
// scores the whole catalogue on a worker, and the best results. Each search carries a generation
// number: an answer to an older search never replaces a newer one's results. A query on screen
// follows the catalogue (a download's later batches): its new matches join after the results
// shown, so the result the user is on stays where it is.
class SearchScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(zuvelo::PosterGridModel* results READ results CONSTANT)
    Q_PROPERTY(
        int debounceInterval READ debounceInterval WRITE setDebounceInterval NOTIFY debounceIntervalChanged)
    Q_PROPERTY(int searchesStarted READ searchesStarted NOTIFY searchingChanged)

public:
    static constexpr int kDebounceMs = 300;

    // Reads the catalogue of TVServices.
    explicit SearchScreenController(QObject* parent = nullptr);
    SearchScreenController(TVCatalogueSource* source, QObject* parent);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool searching() const { return m_searching; }
    PosterGridModel* results() { return &m_results; }
    int debounceInterval() const { return m_debounce.interval(); }
    void setDebounceInterval(int ms);
    int searchesStarted() const { return m_searchesStarted; }

    // A key of the on-screen keyboard: "⌫" drops the last character, "␣" adds a space, "❌"
    // clears, any other label is added lower-cased.
    Q_INVOKABLE void pressKey(const QString& label);
    // Opens the player with the result at index; nothing outside the results.
    Q_INVOKABLE void openResult(int index);

signals:
    void queryChanged();
    void searchingChanged();
    // The results of the current query are shown.
    void resultsUpdated();
    void debounceIntervalChanged();

private:
    void performSearch();
    void startWorker();
    void setSearching(bool searching);
    void onSourceChanged();
    void followCatalogue(QList<Channel> items);

    QPointer<TVCatalogueSource> m_source;
    PosterGridModel m_results;
    QTimer m_debounce;
    QString m_query;
    bool m_searching = false;
    quint64 m_generation = 0;
    int m_searchesStarted = 0;
    // The catalogue the shown results were searched in (held, so a new list never takes its
    // address), and whether a search of a later one runs.
    QList<Channel> m_searched;
    bool m_following = false;
};

}  // namespace zuvelo
