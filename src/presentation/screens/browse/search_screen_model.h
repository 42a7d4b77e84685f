#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/series.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <optional>

namespace zuvelo {

class BrowseSource;

// The orders of the search screen's sort bar.
enum class SearchSortOption { relevance, nameAsc, nameDesc, ratingDesc, yearDesc };

// The result cards of the touch search screen.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search screen's model owns its results")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Changes whenever the list is replaced, for the bindings of get().
    Q_PROPERTY(int revision READ revision NOTIFY itemsReplaced)

public:
    // kind: "live", "vod", "series" or empty; texts missing from the item are empty.
    enum Role {
        NameRole = Qt::UserRole + 1,
        LogoRole,
        KindRole,
        RatingRole,
        YearRole,
        DurationRole,
        GroupRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    int revision() const { return m_revision; }
    const QList<Channel>& items() const { return m_items; }
    void setItems(QList<Channel> items);
    // The roles of the item at index by their names; empty outside the list.
    Q_INVOKABLE QVariantMap get(int index) const;

signals:
    void countChanged();
    void itemsReplaced();

private:
    QList<Channel> m_items;
    int m_revision = 0;
};

// The touch search screen: the query with its pauses, the in-memory relevance search (on a worker)
// with the hosted search as its fallback and paging, suggestions, the recent searches, the type
// filter and the order of the shown results. Every search carries a sequence number: an answer
// to an older search never replaces a newer one's results.
class SearchScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool moreAvailable READ moreAvailable NOTIFY stateChanged)
    Q_PROPERTY(int typeFilter READ typeFilter NOTIFY stateChanged)  // -1: all, else a ContentType
    Q_PROPERTY(int sortOption READ sortOption NOTIFY stateChanged)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(bool seriesLoading READ seriesLoading NOTIFY seriesLoadingChanged)
    Q_PROPERTY(int searchesRun READ searchesRun NOTIFY stateChanged)
    // The pause before a search (kSearchDelayMs); tests under load lengthen it.
    Q_PROPERTY(int searchDelay READ searchDelay WRITE setSearchDelay NOTIFY stateChanged)
    Q_PROPERTY(zuvelo::SearchResultsModel* results READ results CONSTANT)

public:
    static constexpr int kSearchDelayMs = 150;
    static constexpr int kSuggestionDelayMs = 300;
    static constexpr int kPageSize = 200;
    static constexpr int kRecentLimit = 10;

    // Reads the root's browse source.
    explicit SearchScreenModel(QObject* parent = nullptr);
    SearchScreenModel(BrowseSource* source, QObject* parent);

    QString query() const { return m_query; }
    // Typing: runs the search and the suggestion request for the text.
    void setQuery(const QString& query);
    bool searching() const { return m_searching; }
    bool loadingMore() const { return m_loadingMore; }
    bool moreAvailable() const { return m_moreAvailable; }
    int typeFilter() const { return m_typeFilter ? int(*m_typeFilter) : -1; }
    int sortOption() const { return int(m_sort); }
    QStringList recentSearches() const { return m_recent; }
    QStringList suggestions() const { return m_suggestions; }
    bool suggestionsShown() const { return m_suggestionsShown; }
    bool seriesLoading() const { return m_seriesLoading; }
    int searchesRun() const { return m_searchesRun; }
    int searchDelay() const { return m_searchTimer.interval(); }
    void setSearchDelay(int ms)
    {
        m_searchTimer.setInterval(std::max(ms, 0));
        emit stateChanged();
    }
    SearchResultsModel* results() { return &m_shown; }
    const QList<Channel>& allResults() const { return m_all; }

    // The clear button: empties the field and hides the suggestions.
    Q_INVOKABLE void clear();
    // A recent search or a suggestion chosen: the text goes into the field and is searched.
    Q_INVOKABLE void useText(const QString& text);
    Q_INVOKABLE void hideSuggestions();
    // A tap on the field: the suggestions come back when the field holds text and there are any.
    Q_INVOKABLE void revealSuggestions();
    Q_INVOKABLE void removeRecentSearch(const QString& text);
    Q_INVOKABLE void clearRecentSearches();
    Q_INVOKABLE void setContentTypeFilter(int type);  // -1: all
    Q_INVOKABLE void setSortOption(int option);
    // The result list's request for the next hosted page.
    Q_INVOKABLE void loadMoreResults();
    // A series loads with its episodes and opens its page; anything else plays.
    Q_INVOKABLE void openResult(int index);

    // The catalogue's series as items of the in-memory search.
    static Channel seriesAsChannel(const Series& series);

    // The items the in-memory search reads for one catalogue: the catalogue itself, which holds
    // an entry of each series, followed by an entry of every loaded series it lacks. Made once
    // per catalogue, so that a query neither copies the catalogue nor lists a series twice.
    struct Searchable {
        QList<Channel> channels;
        QList<Series> series;
        QList<Channel> items;

        static Searchable of(QList<Channel> channels, QList<Series> series);
        // Made of these very lists: the same buffers (kept alive here) hold the same items.
        bool isOf(const QList<Channel>& otherChannels, const QList<Series>& otherSeries) const;
    };
    // The shown results: those of the type (all without one) in the order of the option.
    static QList<Channel> filterAndSort(const QList<Channel>& all, std::optional<ContentType> type,
                                        SearchSortOption option);
    // The recent list after searching query: moved or added to the front, at most kRecentLimit.
    static QStringList withRecent(QStringList recent, const QString& query);

signals:
    void queryChanged();
    void stateChanged();
    void recentSearchesChanged();
    void suggestionsChanged();
    void seriesLoadingChanged();
    // A snack bar: a translation key, a text shown after it, and whether it reports a failure.
    void message(const QString& key, const QString& detail, bool failure);

private:
    void performSearch(const QString& query, bool isNewSearch);
    QCoro::Task<> runSearch(QString query, bool isNewSearch, quint64 sequence);
    void fetchSuggestions(const QString& text);
    QCoro::Task<> runSuggestions(QString text, quint64 sequence);
    QCoro::Task<> loadSeries(Channel result);
    void setResults(QList<Channel> all);
    void finishSearch();
    void setSuggestionsShown(bool shown);

    QPointer<BrowseSource> m_source;
    Searchable m_searchable;  // of the catalogue searched last
    SearchResultsModel m_shown;
    QList<Channel> m_all;
    QString m_query;
    QString m_lastQuery;
    bool m_searching = false;
    bool m_loadingMore = false;
    bool m_moreAvailable = true;
    int m_offset = 0;
    std::optional<ContentType> m_typeFilter;
    SearchSortOption m_sort = SearchSortOption::relevance;
    QStringList m_recent;
    QStringList m_suggestions;
    bool m_suggestionsShown = false;
    bool m_seriesLoading = false;
    QTimer m_searchTimer;
    QTimer m_suggestionTimer;
    QString m_pendingQuery;
    bool m_pendingIsNew = true;
    QString m_pendingSuggestion;
    quint64 m_searchSequence = 0;
    quint64 m_suggestionSequence = 0;
    int m_searchesRun = 0;
};

}  // namespace zuvelo
