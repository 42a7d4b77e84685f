#pragma once

#include "domain/entities/channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

class TVCatalogueSource;

// One genre entry of the older movies tab.
struct MovieGenre {
    QString name;  // empty for "All Movies"
    int count = 0;

    bool operator==(const MovieGenre&) const = default;
};

// One row of the older movies tab: a title and its movies in list order.
struct MovieRow {
    QString title;
    QList<Channel> movies;
};

// The older movies tab's lists over the catalogue's paged movie list: the genres, the selected
// genre and the rows it gives. The paging is started once per tab and goes on as the rows near
// their end; focus and keys stay in the QML.
class MoviesTabTVController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList genres READ genres NOTIFY genresChanged)
    // Empty while "All Movies" is selected.
    Q_PROPERTY(QString selectedGenre READ selectedGenre NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    // Each row: "title", "movies" (each "name", "image", "rating" (-1: none), "votes",
    // "genres").
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int movieCount READ movieCount NOTIFY rowsChanged)
    // Row titles in the order the rows were first shown.
    Q_PROPERTY(QStringList firstBuiltOrder READ firstBuiltOrder NOTIFY rowsChanged)

public:
    explicit MoviesTabTVController(QObject* parent = nullptr);
    MoviesTabTVController(TVCatalogueSource* source, QObject* parent);

    QVariantList genres() const { return m_genreMaps; }
    const QList<MovieGenre>& genreList() const { return m_genres; }
    QString selectedGenre() const { return m_selected.value_or(QString()); }
    int selectedIndex() const;
    QVariantList rows() const { return m_rowMaps; }
    const QList<MovieRow>& rowList() const { return m_rows; }
    int movieCount() const { return m_movieCount; }
    QStringList firstBuiltOrder() const { return m_firstBuilt; }

    // Restarts the catalogue's movie paging, once in the tab's life.
    Q_INVOKABLE void start();
    // The entry at index becomes the selection ("All Movies" clears it); outside ignored.
    Q_INVOKABLE void selectGenre(int index);
    // Opens the player, or the movie's detail page, for a card.
    Q_INVOKABLE void openMovie(int row, int index);
    Q_INVOKABLE void openDetails(int row, int index);
    // The rows came near their end: the next page of movies.
    Q_INVOKABLE void loadMore();

    // "All Movies" with every movie, then the distinct non-empty groups in code-unit order with
    // the movies in each.
    static QList<MovieGenre> genresOf(const QList<Channel>& movies);
    // Without a genre, one row per group ("Uncategorized" for none) in order of first
    // occurrence; with one, a single row of that genre's movies.
    static QList<MovieRow> rowsOf(const QList<Channel>& movies, const std::optional<QString>& genre);

signals:
    void genresChanged();
    void selectionChanged();
    void rowsChanged();

private:
    void rebuild();
    const Channel* movieAt(int row, int index) const;

    QPointer<TVCatalogueSource> m_source;
    QList<MovieGenre> m_genres;
    QVariantList m_genreMaps;
    QList<MovieRow> m_rows;
    QVariantList m_rowMaps;
    QStringList m_firstBuilt;
    std::optional<QString> m_selected;
    int m_movieCount = 0;
    bool m_pagingStarted = false;
};

}  // namespace zuvelo
