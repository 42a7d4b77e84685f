#pragma once

#include "presentation/screens/library/library_source.h"
#include "services/navigation/navigator.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class ExplorePreloadManager;

// What the library screens reach of the app: the catalogue and lists, the navigator and the
// explore feed's player preloading. The root owns the one instance QML sees; the per-screen
// controllers take it from here.
class LibraryServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QAbstractItemModel* favorites READ favorites CONSTANT)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY changed)

public:
    LibraryServices(LibrarySource& source, Navigator& navigator, ExplorePreloadManager* preload = nullptr,
                    QObject* parent = nullptr);

    static LibraryServices& instance();
    static LibraryServices* create(QQmlEngine*, QJSEngine*);

    LibrarySource& source() { return m_source; }
    Navigator& navigator() { return m_navigator; }
    ExplorePreloadManager* preload() { return m_preload; }

    QAbstractItemModel* favorites() { return m_source.favoritesModel(); }
    int favoriteCount() const { return int(m_source.favorites().size()); }

    // A favourite: a series opens its detail screen, anything else the player.
    Q_INVOKABLE void openFavorite(int row);
    // Adds or removes; favoriteFailed when the store refused.
    Q_INVOKABLE void toggleFavorite(const QString& id, const QString& name);
    Q_INVOKABLE bool isFavorite(const QString& id) const { return m_source.isFavorite(id); }
    Q_INVOKABLE void push(const QString& path) { m_navigator.push(path); }
    Q_INVOKABLE void goHome();

    // The series detail screen of a series entry.
    void openSeries(const Channel& item);

signals:
    void changed();
    void favoriteFailed(const QString& name);

private:
    LibrarySource& m_source;
    Navigator& m_navigator;
    ExplorePreloadManager* m_preload;
};

}  // namespace zuvelo
