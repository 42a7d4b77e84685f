// The welcome screens over the real controller and guest model, with a guest table, a navigator
// and a preferences store that the tests steer and read through a test hook.
#include "core/qml/root_instance.h"
#include "presentation/screens/welcome/welcome_controller.h"
#include "presentation/state/demo_channels_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>

#include <stdexcept>

namespace {

using namespace zuvelo;

// Sets up one controller for the whole UI test run and publishes the object through which QML
// steers and observes it. Rows given to setGuestRows land in the guest table, which the channel
// provider reads through fetchActiveRows. The controller receives the same hooks object twice, as
// navigator and as environment, so its navigation and its saves end up in fields that QML reads as
// properties. The recorded signal refreshes bindings on those fields. State carries over from test
// to test until reset() clears it, and reset() leaves the guest rows in place.
class TestGuestTable final : public GuestContentSource {
public:
    QJsonArray rows;
    QCoro::Task<QJsonArray> fetchActiveRows(int) override
    {
        // The answer is a copy of the rows as they stand when the task runs, whatever number the
        // caller passes.
        QJsonArray out = rows;
        co_return out;
    }
};

// Records where the screens went and what they stored; fills the guest table.
class WelcomeHooks : public QObject, public Navigator, public WelcomeEnvironment {
    Q_OBJECT
    Q_PROPERTY(QString lastMode MEMBER lastMode NOTIFY recorded)
    Q_PROPERTY(QString lastLocation MEMBER lastLocation NOTIFY recorded)
    Q_PROPERTY(QVariant lastExtra MEMBER lastExtra NOTIFY recorded)
    Q_PROPERTY(int calls MEMBER calls NOTIFY recorded)
    Q_PROPERTY(int seenMarks MEMBER seenMarks NOTIFY recorded)
    Q_PROPERTY(QString storedPreferences MEMBER storedPreferences NOTIFY recorded)
    Q_PROPERTY(bool failWrites MEMBER failWrites)

public:
    explicit WelcomeHooks(TestGuestTable& table) : m_table(table) {}

    void go(const QString& location, const QVariant& extra = {}) override { record("go", location, extra); }
    void push(const QString& location, const QVariant& extra = {}) override
    {
        record("push", location, extra);
    }
    void replace(const QString& location, const QVariant& extra = {}) override
    {
        record("replace", location, extra);
    }
    bool requiresQRLogin() const override { return false; }
    void markWelcomeScreenSeen() override
    {
        ++seenMarks;
        emit recorded();
    }
    void saveTextSetting(const QString& key, const QString& value) override
    {
        // The throw comes before any change, so a failed write keeps the earlier storedPreferences
        // and emits nothing.
        if (failWrites)
            throw std::runtime_error("read-only store");
        // Other keys are accepted and dropped, but still emit recorded.
        if (key == QLatin1String("userPreferences"))
            storedPreferences = value;
        emit recorded();
    }

    // `channels` live rows and `movies` vod rows, the films with posters and ratings.
    Q_INVOKABLE void setGuestRows(int channels, int movies)
    {
        // Each call replaces the whole table. setGuestRows(3, 1) gives c0 Sports, c1 News, c2
        // Sports and the film m0; even indexes are Sports.
        QJsonArray rows;
        for (int i = 0; i < channels; ++i)
            rows.append(QJsonObject{{"id", QStringLiteral("c%1").arg(i)},
                                    {"title", QStringLiteral("Channel %1").arg(i)},
                                    {"stream_url", QStringLiteral("http://127.0.0.1:9/c%1.ts").arg(i)},
                                    {"category", i % 2 ? "News" : "Sports"},
                                    {"content_type", "live"}});
        for (int i = 0; i < movies; ++i)
            rows.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)},
                                    {"title", QStringLiteral("Film %1").arg(i)},
                                    {"stream_url", QStringLiteral("http://127.0.0.1:9/m%1.mp4").arg(i)},
                                    {"category", "Movies"},
                                    {"content_type", "vod"},
                                    {"tmdb_rating", 8},
                                    {"release_year", "2024"},
                                    {"tmdb_overview", QStringLiteral("Overview %1").arg(i)}});
        m_table.rows = rows;
    }
    Q_INVOKABLE void reset()
    {
        lastMode.clear();
        lastLocation.clear();
        lastExtra = {};
        calls = seenMarks = 0;
        storedPreferences.clear();
        failWrites = false;
        // One signal after all fields are cleared, so no handler sees a half-reset state.
        emit recorded();
    }
    // An extra of another type converts to a default-constructed Channel, so this returns that
    // channel's id instead of failing.
    Q_INVOKABLE QString extraChannelId() const { return lastExtra.value<Channel>().id(); }
    Q_INVOKABLE int extraChannelCount() const
    {
        // A missing "channels" entry, or an extra that is no map, counts as 0.
        return int(lastExtra.toMap().value("channels").value<QList<Channel>>().size());
    }

    QString lastMode;
    QString lastLocation;
    QVariant lastExtra;
    int calls = 0;
    int seenMarks = 0;
    QString storedPreferences;
    bool failWrites = false;

signals:
    void recorded();

private:
    void record(const char* mode, const QString& location, const QVariant& extra)
    {
        lastMode = QString::fromLatin1(mode);
        lastLocation = location;
        lastExtra = extra;
        // Counted before the signal, so a handler sees the new count together with the new
        // location.
        ++calls;
        emit recorded();
    }

    TestGuestTable& m_table;
};

}  // namespace

void setUpUiTest()
{
    // Construction order matters: each object refers to earlier ones, and statics are destroyed in
    // reverse, so the controller goes before what it uses.
    static TestGuestTable table;
    static DemoChannelsProvider provider(&table);
    static WelcomeHooks hooks(table);
    static WelcomeController controller(provider, hooks, hooks);
    RootInstance<WelcomeController>::set(&controller);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Welcome", 1, 0, "WelcomeHooks", &hooks);
}

#include "setup.moc"
