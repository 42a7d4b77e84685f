// The notification centre over a provider the tests fill through the page's test hook.
#include "core/qml/root_instance.h"
#include "presentation/screens/notifications/notification_center.h"
#include "presentation/state/notification_provider.h"

#include <QQmlEngine>

namespace {

// Lets a test fill the provider, which has no way to receive notifications in the app.
class NotificationFeed : public QObject {
    Q_OBJECT
    Q_PROPERTY(int changes MEMBER changes NOTIFY changesChanged)

public:
    explicit NotificationFeed(zuvelo::NotificationProvider& provider) : m_provider(provider)
    {
        connect(&provider, &zuvelo::NotificationProvider::changed, this, [this] {
            ++changes;
            emit changesChanged();
        });
    }
    Q_INVOKABLE void addActive(int count, bool read)
    {
        for (int i = 0; i < count; ++i)
            m_provider.add({QString::number(i), QStringLiteral("New film %1").arg(i),
                            QStringLiteral("Now playing"), QDateTime::currentDateTime(), read});
    }
    Q_INVOKABLE void addHistory(const QString& title, const QDateTime& at)
    {
        m_provider.addToHistory({title, title, {}, at, true});
    }
    int changes = 0;

signals:
    void changesChanged();

private:
    zuvelo::NotificationProvider& m_provider;
};

}  // namespace

void setUpUiTest()
{
    using namespace zuvelo;
    static NotificationProvider provider;
    static NotificationCenter center(provider);
    static NotificationFeed feed(provider);
    RootInstance<NotificationCenter>::set(&center);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Notifications", 1, 0, "NotificationFeed", &feed);
}

#include "setup.moc"
