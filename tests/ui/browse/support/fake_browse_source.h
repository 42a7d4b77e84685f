#pragma once

#include "presentation/screens/browse/browse_source.h"

#include <QHash>
#include <QMutex>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// A browse source a test steers: items and series built from maps, catalogue flags, a hosted
// search over the same items (answers can be held until released), suggestions by query, the
// recent searches in memory, failures by name. Calls and pushes are recorded.
class FakeBrowseSource : public BrowseSource {
    Q_OBJECT
    QML_NAMED_ELEMENT(FakeBrowse)
    QML_SINGLETON
    Q_PROPERTY(bool loading MEMBER m_loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(QString error MEMBER m_error WRITE setError NOTIFY changed)
    Q_PROPERTY(int seriesState MEMBER m_seriesState WRITE setSeriesState NOTIFY changed)
    Q_PROPERTY(bool loadingMoreSeries MEMBER m_loadingMoreSeries WRITE setLoadingMoreSeries NOTIFY changed)
    Q_PROPERTY(bool moreSeries MEMBER m_moreSeries WRITE setMoreSeries NOTIFY changed)
    Q_PROPERTY(QString userId MEMBER m_userId)
    Q_PROPERTY(QStringList recent MEMBER m_recent)
    // "local" (the in-memory search), "hosted", "suggestions", "fetchSeries", "refresh"
    Q_PROPERTY(QStringList failing MEMBER m_failing)
    Q_PROPERTY(bool holdHosted MEMBER m_holdHosted)  // hosted answers wait for releaseHosted()
    Q_PROPERTY(QVariantMap suggestionAnswers MEMBER m_suggestionAnswers)  // query -> list
    Q_PROPERTY(QStringList calls READ calls NOTIFY recorded)
    Q_PROPERTY(QVariantList pushes READ pushes NOTIFY recorded)  // {path, name}

public:
    explicit FakeBrowseSource(QObject* parent) : BrowseSource(parent) {}

    static FakeBrowseSource& instance();
    static FakeBrowseSource* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void reset();
    // id, name, type ("live", "vod", "series"), group, logo, posterPath, rating, year, duration.
    Q_INVOKABLE void addItem(const QVariantMap& fields);
    // id, title, genre (comma-separated), genres (list), year, rating, seasons, episodes
    // (server counts), poster, placeholder (one season holding an episode "placeholder_1").
    Q_INVOKABLE void addSeries(const QVariantMap& fields);
    // count vod items "Movie <i>" in the group.
    Q_INVOKABLE void generateMovies(int count, const QString& group);
    // Answers the held hosted searches of the query (all of them when empty).
    Q_INVOKABLE void releaseHosted(const QString& query = {});
    Q_INVOKABLE int heldHosted() const { return int(m_held.size()); }
    // The refresh operations end when finishRefresh() is called.
    Q_INVOKABLE void finishRefresh();

    QStringList calls() const { return m_calls; }
    QVariantList pushes() const { return m_pushes; }

    void setLoading(bool loading)
    {
        m_loading = loading;
        emit changed();
    }
    void setError(const QString& error)
    {
        m_error = error;
        emit changed();
    }
    void setSeriesState(int state)
    {
        m_seriesState = state;
        emit changed();
    }
    void setLoadingMoreSeries(bool on)
    {
        m_loadingMoreSeries = on;
        emit changed();
    }
    void setMoreSeries(bool on)
    {
        m_moreSeries = on;
        emit changed();
    }

    QList<Channel> channels() const override { return m_channels; }
    QList<Series> hierarchicalSeries() const override { return m_series; }
    bool isLoading() const override { return m_loading; }
    QString error() const override { return m_error; }
    SeriesState seriesImportState() const override { return SeriesState(m_seriesState); }
    bool isLoadingMoreSeries() const override { return m_loadingMoreSeries; }
    bool hasMoreSeries() const override { return m_moreSeries; }

    QCoro::Task<> smartLoadUserContent(bool forceRefresh) override;
    QCoro::Task<> pullToRefresh() override;
    void loadSeriesForUser() override { record(QStringLiteral("loadSeriesForUser")); }
    void initializeSeriesPagination() override { record(QStringLiteral("initializeSeriesPagination")); }
    void loadMoreSeries() override { record(QStringLiteral("loadMoreSeries")); }

    QList<Channel> searchLocally(const QList<Channel>& items, const QString& query,
                                 std::optional<ContentType> type) const override;
    QString currentUserId() const override { return m_userId; }
    QCoro::Task<QList<Channel>> searchAllContent(QString query, QString userId,
                                                 std::optional<ContentType> type, int offset) override;
    QCoro::Task<QStringList> getSearchSuggestions(QString query, QString userId) override;
    QCoro::Task<std::optional<Series>> fetchSeriesById(QString seriesId, QString userId) override;
    QCoro::Task<std::optional<Series>> fetchSeriesByTitle(QString title, QString userId) override;

    QStringList recentSearches() const override { return m_recent; }
    void saveRecentSearches(const QStringList& searches) override { m_recent = searches; }
    void removeRecentSearches() override
    {
        m_recent.clear();
        record(QStringLiteral("removeRecentSearches"));
    }

    void push(const QString& path, const QVariant& extra) override;

    void setChannels(QList<Channel> channels);
    void setSeries(QList<Series> series);
    // The items the last in-memory search read.
    QList<Channel> lastSearched() const
    {
        QMutexLocker lock(&m_searchedMutex);
        return m_searched;
    }

signals:
    void recorded();
    void hostedReleased();
    void refreshFinished();

private:
    void record(const QString& call);
    QList<Channel> hostedMatches(const QString& query, std::optional<ContentType> type) const;

    QList<Channel> m_channels;
    QList<Series> m_series;
    mutable QMutex m_searchedMutex;
    mutable QList<Channel> m_searched;
    bool m_loading = false;
    QString m_error;
    int m_seriesState = 0;
    bool m_loadingMoreSeries = false;
    bool m_moreSeries = true;
    QString m_userId = QStringLiteral("user-1");
    QStringList m_recent;
    QStringList m_failing;
    bool m_holdHosted = false;
    QVariantMap m_suggestionAnswers;
    QStringList m_calls;
    QVariantList m_pushes;
    QStringList m_held;  // queries whose hosted answer waits
    QStringList m_released;
};

}  // namespace zuvelo
