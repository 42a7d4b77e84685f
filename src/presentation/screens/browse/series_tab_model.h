#pragma once

#include "presentation/screens/tv/series_tab_controller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

class BrowseSource;

// The orders of the series tab's sort dialog.
enum class SeriesSortOption { none, alphabetical, year, rating };

// The touch series tab: the user's grouped series under genre chips, in the chosen order, with
// the catalogue's series paging behind the footer. The grid always shows the whole grouped list.
class SeriesTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool showNoMore READ showNoMore NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY stateChanged)
    Q_PROPERTY(QString selectedGenre READ selectedGenre NOTIFY stateChanged)  // empty: "All"
    Q_PROPERTY(int sortOption READ sortOption NOTIFY stateChanged)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
    Q_PROPERTY(zuvelo::SeriesGridModel* series READ series CONSTANT)

public:
    static constexpr qreal kLoadMoreDistance = 500;

    // Reads the root's browse source.
    explicit SeriesTabModel(QObject* parent = nullptr);
    SeriesTabModel(BrowseSource* source, QObject* parent);

    bool checking() const;
    bool loadingMore() const;
    bool showNoMore() const;
    bool refreshing() const { return m_refreshing; }
    QStringList genres() const { return m_genres; }
    QString selectedGenre() const { return m_selectedGenre; }
    int sortOption() const { return int(m_sort); }
    // The dialog's entries: {option, title key, subtitle key, icon, enabled}; -1 is the divider.
    static QVariantList sortChoices();
    SeriesGridModel* series() { return &m_grid; }

    // After the tab's first frame: reads the user's series unless they are there or importing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectGenre(const QString& chip);  // "All" clears the genre
    Q_INVOKABLE void setSortOption(int option);
    // A scroll change: near the end (within kLoadMoreDistance) asks the catalogue for a page.
    Q_INVOKABLE void onScroll(qreal offset, qreal maxExtent);
    // The catalogue's refresh; refreshing stays true until it ends.
    Q_INVOKABLE void pullRefresh();
    Q_INVOKABLE void openSeries(int index);
    Q_INVOKABLE void openSearch();

    // A copy ordered by the option (stable: equal keys keep the list's order).
    static QList<Series> sortSeries(QList<Series> series, SeriesSortOption option);

signals:
    void stateChanged();
    void refreshingChanged();

private:
    void onSourceChanged();
    void refreshGrid();

    QPointer<BrowseSource> m_source;
    SeriesGridModel m_grid;
    QStringList m_genres{QStringLiteral("All")};
    QString m_selectedGenre;
    SeriesSortOption m_sort = SeriesSortOption::none;
    bool m_paginationInitialized = false;
    bool m_refreshing = false;
};

}  // namespace zuvelo
