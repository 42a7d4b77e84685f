#pragma once

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// What the touch screens ask of the catalogue model and the account beyond the catalogue view
// they share with the TV screens.
class TouchSession {
public:
    virtual ~TouchSession() = default;
    // The catalogue's main load; a call while one runs joins it, so the shell's start and the
    // home's load make one download.
    virtual QCoro::Task<> smartLoadUserContent(bool forceRefresh) = 0;
    // The catalogue's user-facing error; empty when none.
    virtual QString catalogueError() const = 0;
    virtual bool isFavorite(const QString& channelId) const = 0;
    virtual QCoro::Task<bool> toggleFavorite(QString channelId) = 0;
    virtual bool isSignedIn() const = 0;
    // Whether the signed-in user's account row holds a playlist address; raises when the row
    // cannot be read.
    virtual QCoro::Task<bool> hasPlaylistCredentials() = 0;
    // The tab left less than 31 minutes ago, if any.
    virtual std::optional<int> lastTabIndex() = 0;
    virtual void saveNavigationState(const QString& route, int tabIndex) = 0;
};

// What the touch screens need of the rest of the app: the catalogue, the account and the
// navigator. The root owns the one instance QML sees. Every navigation is also announced by
// navigationRequested, so tests can watch it without a router.
class TouchServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zuvelo::TVCatalogueSource* source READ source WRITE setSource NOTIFY sourceChanged)
    // The touch shell on screen (none while no touch shell is mounted): other screens switch its
    // tab through it.
    Q_PROPERTY(QObject* shell READ shell WRITE setShell NOTIFY shellChanged)

public:
    TouchServices(Navigator* navigator, TouchSession* session, QObject* parent = nullptr);

    static TouchServices& instance();
    static TouchServices* create(QQmlEngine*, QJSEngine*);

    TVCatalogueSource* source() const { return m_source; }
    void setSource(TVCatalogueSource* source);
    TouchSession* session() const { return m_session; }
    QObject* shell() const { return m_shell; }
    void setShell(QObject* shell);

    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // The player for a channel record: live items as live, everything else as a movie.
    Q_INVOKABLE void playChannel(const QVariant& channel);
    // The player route with the record as its extra (the route decides how it plays).
    Q_INVOKABLE void openPlayer(const QVariant& channel);
    Q_INVOKABLE void openSeriesDetail(const QVariant& series);
    // The country's screen, with its record as the extra.
    Q_INVOKABLE void openCountry(const QString& code, int channelCount);
    // Asks the mounted touch shell to show the tab; logs and does nothing without one.
    Q_INVOKABLE void navigateToTab(int index);

    Q_INVOKABLE bool isFavorite(const QString& channelId) const;
    Q_INVOKABLE void toggleFavorite(const QString& channelId);
    Q_INVOKABLE QString catalogueError() const;
    // A forced reload of the catalogue, not awaited.
    Q_INVOKABLE void reloadCatalogue();
    // The shell's start: the first load when nothing is loaded and nothing loads.
    Q_INVOKABLE void loadIfEmpty();

    // -1 when no tab was saved within the last 31 minutes.
    Q_INVOKABLE int lastTabIndex();
    // The index of the tab saved under route (with index) in the TV or the touch layout.
    Q_INVOKABLE int homeTabIndex(const QString& route, int index, bool tvLayout) const;
    Q_INVOKABLE void saveNavigationState(const QString& route, int tabIndex);
    Q_INVOKABLE bool shouldUseTVLayout(qreal width, qreal height) const;

    // Whether the app carries the QML page (a tab another module provides may be missing).
    Q_INVOKABLE bool hasPage(const QUrl& url) const;

    // The channel record's fields the touch cards show.
    Q_INVOKABLE QVariantMap describe(const QVariant& channel) const;

signals:
    void sourceChanged();
    void shellChanged();
    void navigationRequested(const QString& location, const QVariant& extra);
    void navigationStateSaved(const QString& route, int tabIndex);

private:
    QCoro::Task<> runToggle(QString channelId);

    Navigator* m_navigator;
    TouchSession* m_session;
    QPointer<TVCatalogueSource> m_source;
    QPointer<QObject> m_shell;
};

// The fields of a channel record for a card: id, name, image (poster, else logo), logo, group,
// type ("live", "vod", "series" or empty) and the record itself.
QVariantMap describeChannel(const Channel& channel);

}  // namespace zuvelo
