#pragma once

#include "domain/entities/channel.h"
#include "services/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class DemoChannelsProvider;

// What the welcome, guest and onboarding screens need from the rest of the app.
class WelcomeEnvironment {
public:
    virtual ~WelcomeEnvironment() = default;
    // Sign-in by pairing with a phone instead of e-mail and password (never on the desktop).
    virtual bool requiresQRLogin() const = 0;
    virtual void markWelcomeScreenSeen() = 0;
    // Stores the text under the preference; throws when the store cannot be written.
    virtual void saveTextSetting(const QString& key, const QString& value) = 0;
};

// The screens met before or instead of signing in: the welcome pager, the guest home and the TV
// welcome. It serves them the guest catalogue as plain maps and does their navigation; the
// page arithmetic of the guest home lives here so it can be tested without a window.
class WelcomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY providerChanged)
    Q_PROPERTY(bool hasChannels READ hasChannels NOTIFY providerChanged)
    Q_PROPERTY(QStringList posterUrls READ posterUrls NOTIFY providerChanged)
    Q_PROPERTY(QVariantList guestChannels READ guestChannels NOTIFY guestContentChanged)
    Q_PROPERTY(QVariantList guestMovies READ guestMovies NOTIFY guestContentChanged)
    Q_PROPERTY(QVariantList heroMovies READ heroMovies NOTIFY guestContentChanged)

public:
    static constexpr int kHeroCount = 5;
    static constexpr int kPosterWallSize = 12;
    static constexpr double kHeaderHeight = 70;

    WelcomeController(DemoChannelsProvider& provider, Navigator& navigator, WelcomeEnvironment& environment,
                      QObject* parent = nullptr);
    static WelcomeController* create(QQmlEngine*, QJSEngine*);

    bool isLoading() const;
    bool hasChannels() const;
    // Posters of the guest catalogue for the welcome wall, at most twelve; empty without any.
    QStringList posterUrls() const;
    // The guest home's copies, taken when its load ends: {name, image, poster, backdrop, rating,
    // year, overview} per item.
    QVariantList guestChannels() const { return m_channelMaps; }
    QVariantList guestMovies() const { return m_movieMaps; }
    QVariantList heroMovies() const { return m_movieMaps.mid(0, kHeroCount); }

    // The guest home's load; answers by guestContentLoaded or guestContentFailed.
    Q_INVOKABLE void loadGuestHome();
    // The pager's load, not awaited: the provider's notifications switch its views.
    Q_INVOKABLE void startGuestLoad();

    Q_INVOKABLE void openGuestChannel(int index);
    Q_INVOKABLE void openGuestMovie(int index);
    // Guest home "Sign In": pairing on a QR-login device, else the e-mail sign-in over the page.
    Q_INVOKABLE void signIn();
    // Pager choices: both mark the pager as seen first.
    Q_INVOKABLE void navigateToAuth();
    Q_INVOKABLE void navigateToExplore();
    // TV welcome choices.
    Q_INVOKABLE void showSignInQR();
    Q_INVOKABLE void continueAsGuest();
    // Onboarding: stores the answers and goes home; false (and nothing else) when the write failed.
    Q_INVOKABLE bool saveUserPreferences(const QString& json);

    // Opacity of the guest home's header at the top for a page scroll offset, within 0..1.
    Q_INVOKABLE static double headerOpacity(double scrollOffset);
    // Where the page must scroll so that a row (top, height) clears the header and the bottom
    // edge; -1 when it need not move.
    Q_INVOKABLE static double ensureVisibleTarget(double itemTop, double itemHeight, double offset,
                                                  double viewportHeight, double maxExtent);
    // The hero page the carousel's timer moves to; the current page without movies.
    Q_INVOKABLE static int nextHeroPage(int current, int movieCount);

signals:
    void providerChanged();
    void guestContentChanged();
    void guestContentLoaded();
    void guestContentFailed(const QString& message);
    void preferencesSaveFailed();

private:
    QCoro::Task<void> runGuestHomeLoad();
    void openItem(const QList<Channel>& items, int index);

    DemoChannelsProvider& m_provider;
    Navigator& m_navigator;
    WelcomeEnvironment& m_env;
    QList<Channel> m_channels;
    QList<Channel> m_movies;
    QVariantList m_channelMaps;
    QVariantList m_movieMaps;
    quint64 m_loadRun = 0;
};

}  // namespace zuvelo
