// The drawer and the contact page over stand-ins the tests steer through a test hook: a sign-out
// that answers when told to (reached or not reached the server), a navigator that records, and
// a link launcher with a chosen outcome.
#include "core/qml/root_instance.h"
#include "presentation/screens/info/contact_us_controller.h"
#include "presentation/screens/info/link_launcher.h"
#include "presentation/widgets/app_drawer_controller.h"
#include "services/navigation/navigator.h"

#include <QQmlEngine>
#include <QStringList>

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace {

class InfoTesting : public QObject,
                    public zuvelo::AppDrawerServices,
                    public zuvelo::Navigator,
                    public zuvelo::LinkLauncher {
    Q_OBJECT
    // "go /home", "push /favorites", ... in order.
    Q_PROPERTY(QStringList navigations MEMBER navigations NOTIFY changed)
    // "clear", "signOut" in the order the drawer asked for them.
    Q_PROPERTY(QStringList steps MEMBER steps NOTIFY changed)
    Q_PROPERTY(QStringList opened MEMBER opened NOTIFY changed)
    // What the launcher answers: whether an app handles the app link, whether opening succeeds,
    // and an error to throw instead.
    Q_PROPERTY(bool appInstalled MEMBER appInstalled)
    Q_PROPERTY(bool opens MEMBER opens)
    // The version the project's build sets.
    Q_PROPERTY(QString projectVersion READ projectVersion CONSTANT)
    Q_PROPERTY(QString failure MEMBER failure)

public:
    Q_INVOKABLE void reset()
    {
        navigations.clear();
        steps.clear();
        opened.clear();
        appInstalled = false;
        opens = true;
        failure.clear();
        emit changed();
    }
    static QString projectVersion() { return QStringLiteral(ZUVELO_PROJECT_VERSION); }
    // Ends the sign-out that is waiting: told = whether the server heard of it.
    Q_INVOKABLE void finishSignOut(bool told) { emit signOutFinished(told); }

    void clearChannels() override { record(steps, QStringLiteral("clear")); }
    QCoro::Task<bool> signOut() override
    {
        record(steps, QStringLiteral("signOut"));
        const bool told = co_await qCoro(this, &InfoTesting::signOutFinished);
        co_return told;
    }
    void go(const QString& location, const QVariant&) override { record(navigations, "go " + location); }
    void push(const QString& location, const QVariant&) override { record(navigations, "push " + location); }
    void replace(const QString& location, const QVariant&) override
    {
        record(navigations, "replace " + location);
    }
    QCoro::Task<bool> canOpen(QUrl url) override
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return appInstalled&& url.scheme() != QLatin1StringView("https");
    }
    bool open(const QUrl& url) override
    {
        record(opened, url.toString());
        return opens;
    }

    QStringList navigations, steps, opened;
    bool appInstalled = false;
    bool opens = true;
    QString failure;

signals:
    void changed();
    void signOutFinished(bool told);

private:
    void record(QStringList& list, const QString& entry)
    {
        list << entry;
        emit changed();
    }
};

}  // namespace

void setUpUiTest()
{
    using namespace zuvelo;
    static InfoTesting testing;
    static AppDrawerController drawer(testing, testing);
    static ContactUsController contact(
        testing, {QStringLiteral("zuvelo_app"), QUrl(QStringLiteral("tg://resolve?domain=zuvelo_app")),
                  QUrl(QStringLiteral("https://t.me/zuvelo_app")),
                  QUrl(QStringLiteral("twitter://user?screen_name=zuvelo_app")),
                  QUrl(QStringLiteral("https://x.com/zuvelo_app"))});
    RootInstance<AppDrawerController>::set(&drawer);
    RootInstance<ContactUsController>::set(&contact);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Info", 1, 0, "InfoTesting", &testing);
}

#include "setup.moc"
