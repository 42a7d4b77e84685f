#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace zuvelo {

class TouchServices;

// The touch home's state: its catalogue load, the hero rotation, the rows it copies from the
// catalogue (at most 50 live items, 50 movies and 20 series) and the wait for playlist
// credentials of a signed-in user without a catalogue. The intervals are properties so tests
// shorten them.
class TouchHomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // The error for the screen: a translation key and the detail that follows it (may be empty).
    Q_PROPERTY(QString errorKey MEMBER m_errorKey NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail MEMBER m_errorDetail NOTIFY stateChanged)
    // The catalogue's own load failed (the error is its reason, credentials left out).
    Q_PROPERTY(bool loadFailed MEMBER m_loadFailed NOTIFY stateChanged)
    Q_PROPERTY(bool isWaitingForCredentials READ isWaitingForCredentials NOTIFY stateChanged)
    // The account has no playlist yet: the page says so instead of waiting for content.
    Q_PROPERTY(bool noPlaylist READ noPlaylist NOTIFY stateChanged)
    Q_PROPERTY(QVariantList liveChannels READ liveChannels NOTIFY listsChanged)
    Q_PROPERTY(QVariantList movies READ movies NOTIFY listsChanged)
    Q_PROPERTY(QVariantList series READ series NOTIFY listsChanged)
    Q_PROPERTY(int heroCount READ heroCount NOTIFY listsChanged)
    Q_PROPERTY(int heroIndex READ heroIndex NOTIFY heroChanged)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY heroChanged)
    Q_PROPERTY(bool heroRotating READ heroRotating NOTIFY stateChanged)
    Q_PROPERTY(int heroIntervalMs MEMBER m_heroIntervalMs)
    Q_PROPERTY(int pollIntervalMs MEMBER m_pollIntervalMs)
    Q_PROPERTY(int waitStepMs MEMBER m_waitStepMs)
    Q_PROPERTY(int loadTimeoutMs MEMBER m_loadTimeoutMs)
    Q_PROPERTY(int credentialReads READ credentialReads NOTIFY stateChanged)

public:
    static constexpr int kLiveLimit = 50;
    static constexpr int kMovieLimit = 50;
    static constexpr int kSeriesLimit = 20;
    static constexpr int kHeroMovies = 10;
    static constexpr int kHeroLive = 5;
    static constexpr int kLoadingWaitSteps = 60;
    static constexpr int kContentWaitSteps = 150;
    static constexpr int kCredentialReads = 12;
    static constexpr int kCountryLimit = 15;

    explicit TouchHomeController(QObject* parent = nullptr);
    ~TouchHomeController() override;

    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool isWaitingForCredentials() const { return m_waitingForCredentials; }
    bool noPlaylist() const { return m_noPlaylist; }
    QVariantList liveChannels() const { return m_live; }
    QVariantList movies() const { return m_movies; }
    QVariantList series() const { return m_series; }
    int heroCount() const;
    int heroIndex() const { return m_heroIndex; }
    QVariantMap hero() const;
    bool heroRotating() const { return m_heroTimer.isActive(); }
    int credentialReads() const { return m_credentialReads; }

    // Starts the first load and follows the catalogue's changes; the screen calls it once shown.
    Q_INVOKABLE void start();
    Q_INVOKABLE void loadContent(bool forceRefresh = false);
    // Countries with items, most items first: code, name, flag, count. The first 15 only;
    // countryTotal() gives how many there are.
    Q_INVOKABLE QVariantList countries() const;
    Q_INVOKABLE int countryTotal() const;

signals:
    void stateChanged();
    void listsChanged();
    void heroChanged();

private:
    QCoro::Task<> runLoad(bool forceRefresh);
    void takeLists();
    void refreshContentLists();
    void onCatalogueChanged();
    void startHeroRotation();
    void advanceHero();
    void checkAndWaitForCredentials();
    QCoro::Task<> pollCredentials();
    QVariantList heroList() const;

    TouchServices& m_services;
    bool m_started = false;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    QString m_errorKey;
    QString m_errorDetail;
    bool m_loadFailed = false;
    bool m_waitingForCredentials = false;
    bool m_noPlaylist = false;
    QVariantList m_live;
    QVariantList m_movies;
    QVariantList m_series;
    int m_heroIndex = 0;
    QTimer m_heroTimer;
    QTimer m_credentialsTimer;
    int m_credentialReads = 0;
    bool m_reading = false;
    int m_heroIntervalMs = 15000;
    int m_pollIntervalMs = 5000;
    int m_waitStepMs = 200;
    int m_loadTimeoutMs = 90000;
};

}  // namespace zuvelo
