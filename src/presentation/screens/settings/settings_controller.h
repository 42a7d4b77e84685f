#pragma once

#include "core/utils/clock.h"
#include "presentation/screens/settings/settings_services.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

class Navigator;

// The settings list: the account section and its editing, the Telegram link, the autoplay
// preference, the hosted catalogue's health and sign-out. Texts reach QML as translation keys;
// message() asks the screen for a snack bar.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool accountLoaded READ accountLoaded NOTIFY accountChanged)
    Q_PROPERTY(QVariantList accountRows READ accountRows NOTIFY accountChanged)
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY accountChanged)
    // The Telegram link as the last account read found it: it stays while a read runs, so the
    // card (and the button that has the keys) does not come and go with each refresh.
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY telegramChanged)
    Q_PROPERTY(QString telegramHandle READ telegramHandle NOTIFY telegramChanged)
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY autoplayChanged)
    Q_PROPERTY(QString contentState READ contentState NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool healthChecking READ healthChecking NOTIFY healthCheckingChanged)
    Q_PROPERTY(bool profileSaving READ profileSaving NOTIFY profileSavingChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    // Thresholds of a complete catalogue.
    static constexpr int kExpectedLive = 100;
    static constexpr int kExpectedMovies = 1000;
    static constexpr int kExpectedSeries = 500;

    SettingsController(SettingsServices* services, Navigator* navigator, const Clock& clock = Clock::system(),
                       QObject* parent = nullptr);

    static SettingsController* create(QQmlEngine*, QJSEngine*);

    bool accountLoaded() const { return m_account.has_value(); }
    QVariantList accountRows() const;
    QVariantMap profile() const;
    bool telegramLinked() const { return m_telegramLinked; }
    QString telegramHandle() const { return m_telegramHandle; }
    bool autoplay() const { return m_autoplay; }
    QString contentState() const { return m_contentState; }
    QVariantMap content() const { return m_content; }
    bool healthChecking() const { return m_healthChecking; }
    bool profileSaving() const { return m_profileSaving; }
    QString appVersion() const;

    // Reads the account (the section is hidden while the read runs), then the catalogue counts,
    // and the autoplay preference.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setAutoplay(bool value);
    // Trims the three texts; an empty name is refused (profileFailed with an empty detail).
    Q_INVOKABLE void saveProfile(const QString& name, const QString& phone, const QString& country);
    Q_INVOKABLE void runHealthCheck();
    Q_INVOKABLE void linkTelegram();
    // Opens one of the pages the list leads to: "/my-devices" or "/feedback".
    Q_INVOKABLE void openPage(const QString& location);
    // Signs out through the app's one sign-out and opens the sign-in screen.
    Q_INVOKABLE void signOut();

    // The rows of the account section: id, titleKey, icon and either value (a text to show as it
    // is) or valueKey with count (a translated text, plural when count >= 0).
    static QVariantList accountRowsOf(const UserAccount& account, const QDateTime& now);
    // The member-since text as a key and a count ("settings.member_today" has no count).
    static QVariantMap memberSince(const QDateTime& createdAt, const QDateTime& now);
    // "none", "incomplete" or "healthy", from the counts of the content check.
    static QString healthStatusOf(const QJsonObject& counts);
    // percent (0..100) and tone ("good", "fair", "poor") of one statistic column.
    Q_INVOKABLE static QVariantMap statColumn(int count, int expected);
    // The bot's link that carries the account id.
    static QUrl telegramLink(const QString& accountId);

signals:
    void accountChanged();
    void telegramChanged();
    void autoplayChanged();
    void contentChanged();
    void healthCheckingChanged();
    void profileSavingChanged();
    // A snack bar: the translation key, then "success", "warning", "error" or "info", its
    // duration and a text to append (a server's reason, for example).
    void message(const QString& key, const QString& tone, int durationMs, const QString& detail);
    // Every navigation, announced also for tests that run without a router.
    void pageRequested(const QString& location);
    void profileSaved();
    void profileFailed(const QString& detail);

private:
    QCoro::Task<> readAccount();
    QCoro::Task<> readContent(QString userId);
    QCoro::Task<> saveAutoplaySteps(bool value);
    QCoro::Task<> saveProfileSteps(QString name, QString phone, QString country);
    QCoro::Task<> healthCheckSteps();
    QCoro::Task<> linkTelegramSteps();
    QCoro::Task<> signOutSteps();
    void setContent(const QString& state, const QVariantMap& content);
    void setTelegram(bool linked, const QString& handle);

    SettingsServices* m_services;
    Navigator* m_navigator;
    const Clock& m_clock;
    std::optional<UserAccount> m_account;
    quint64 m_readGeneration = 0;  // a later read wins over one still running
    int m_accountReads = 0;
    bool m_telegramLinked = false;
    QString m_telegramHandle;
    bool m_autoplay = true;
    QString m_contentState = QStringLiteral("absent");
    QVariantMap m_content;
    bool m_healthChecking = false;
    bool m_profileSaving = false;
    bool m_signingOut = false;
};

}  // namespace zuvelo
