#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "presentation/screens/tv/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace zuvelo {

class TVCatalogueSource;
class TVContentFetch;

// The series cards of the TV series grid; a card's key is its series' id.
class SeriesGridModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The series tab's controller owns its grid model")

public:
    // seasons and episodes are the counts the card's info line shows; 0 leaves a part out.
    enum Role { TitleRole = Qt::UserRole + 1, PosterRole, SeasonsRole, EpisodesRole };

    explicit SeriesGridModel(QObject* parent = nullptr) : KeyedListModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return int(m_series.size()); }
    QString keyAt(int index) const override;
    const QList<Series>& series() const { return m_series; }
    void setSeries(QList<Series> series, Cause cause = Cause::choice);

    // The counts of a card's info line: the series' seasons and episodes when it has real
    // episodes or both server counts, else none (the card then reads "TV Series").
    static std::pair<int, int> infoCounts(const Series& series);

private:
    QList<Series> m_series;
};

// One genre entry of the series tab's sidebar.
struct SeriesGenre {
    QString name;  // empty for "All"
    int count = 0;

    bool operator==(const SeriesGenre&) const = default;
};

// The series tab's data: the catalogue's grouped series (or, while it has none, its episode-like
// items grouped here, off the UI thread), their genres, the selected genre and the search, and
// the grid model they give. Focus and keys stay in the QML.
class SeriesTabController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY stateChanged)
    Q_PROPERTY(QVariantList genres READ genres NOTIFY genresChanged)
    Q_PROPERTY(QString selectedGenre READ selectedGenre NOTIFY selectionChanged)
    Q_PROPERTY(int selectedGenreIndex READ selectedGenreIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY selectionChanged)
    Q_PROPERTY(zuvelo::SeriesGridModel* series READ series CONSTANT)

public:
    // Reads the catalogue of TVServices and fetches through its content fetch.
    explicit SeriesTabController(QObject* parent = nullptr);
    SeriesTabController(TVCatalogueSource* source, QObject* parent);
    SeriesTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent);

    bool showLoading() const;
    QVariantList genres() const { return m_genreMaps; }
    const QList<SeriesGenre>& genreList() const { return m_genres; }
    QString selectedGenre() const { return m_selectedGenre; }
    int selectedGenreIndex() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    SeriesGridModel* series() { return &m_grid; }
    const QList<Series>& allSeries() const { return m_all; }

    // Reads the catalogue's series; when it has none, asks it to make them from its series items
    // and fetches the account panel's series meanwhile.
    Q_INVOKABLE void start();
    // True while the tab's own fetch of the panel's series runs.
    bool fetchRunning() const { return m_fetchRunning; }
    const QList<Series>& ownSeries() const { return m_ownSeries; }
    // The genre entry at index becomes the filter ("All" clears it); outside the list ignored.
    Q_INVOKABLE void selectGenre(int index);
    // Opens the series of the card at index, limited to the last card; nothing without cards.
    Q_INVOKABLE void openSeries(int index);

    // "All" with every series, then each genre named by a series, in code-unit order, with the
    // number of times series name it.
    static QList<SeriesGenre> genresOf(const QList<Series>& series);
    static QList<Series> filter(const QList<Series>& series, const QString& genre, const QString& search);

signals:
    void stateChanged();
    // The genre entries differ from the ones shown (a new genre, another count).
    void genresChanged();
    void selectionChanged();

private:
    // The panel's series, straight from the account's Xtream Codes server; once per tab.
    QCoro::Task<> fetchSeriesFromXtreamAPI();
    void onSourceChanged();
    void setAll(QList<Series> series);
    void refreshGrid(KeyedListModel::Cause cause = KeyedListModel::Cause::choice);

    QPointer<TVCatalogueSource> m_source;
    QPointer<TVContentFetch> m_fetch;
    SeriesGridModel m_grid;
    QList<Series> m_ownSeries;  // fetched by the tab itself
    bool m_fetchRunning = false;
    bool m_fetchAttempted = false;
    QList<Series> m_all;
    QList<SeriesGenre> m_genres;
    QVariantList m_genreMaps;
    QString m_selectedGenre;
    QString m_searchText;
    bool m_grouped = false;             // m_all was grouped here from the catalogue's items
    bool m_grouping = false;            // a grouping runs
    QList<Channel> m_groupedCatalogue;  // the items of the last grouping started (held)
    quint64 m_groupGeneration = 0;      // a grouping overtaken by the catalogue's own series is dropped
};

}  // namespace zuvelo
