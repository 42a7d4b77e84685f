// The library pages over a catalogue held in memory and a navigator that records where they (and
// the app drawer they open) go; the tests fill the catalogue and read the navigation through
// LibraryTestFeed.
#include "fake_library_source.h"

#include "core/qml/root_instance.h"
#include "domain/entities/country.h"
#include "presentation/screens/library/library_services.h"
#include "presentation/widgets/app_drawer_controller.h"
#include "support/recording_navigator.h"

#include <QQmlEngine>

namespace {

using namespace zuvelo;

class LibraryTestFeed : public QObject {
    Q_OBJECT
    Q_PROPERTY(int navigationCount READ navigationCount NOTIFY navigated)
    Q_PROPERTY(QStringList deleted READ deleted)
    Q_PROPERTY(int smartLoads READ smartLoads)
    Q_PROPERTY(int historyLoads READ historyLoads)

public:
    LibraryTestFeed(library_test::FakeLibrarySource& source, RecordingNavigator& navigator)
        : m_source(source),
          m_navigator(navigator)
    {}

    int navigationCount() const { return int(m_navigator.calls.size()); }
    QStringList deleted() const { return m_source.deleted; }
    int smartLoads() const { return m_source.smartLoads; }
    int historyLoads() const { return m_source.historyLoads; }

    Q_INVOKABLE void reset()
    {
        m_source.reset();
        m_navigator.calls.clear();
        m_source.notify();
    }
    Q_INVOKABLE void addItem(const QString& id, const QString& type, const QString& group,
                             const QString& country, const QString& name)
    {
        ChannelFields fields;
        fields.id = id;
        fields.name = name.isEmpty() ? QStringLiteral("Item ") + id : name;
        fields.url = QStringLiteral("http://panel.test/") + id;
        fields.contentType = type == u"live"  ? std::optional(ContentType::live)
                             : type == u"vod" ? std::optional(ContentType::vod)
                                              : std::optional(ContentType::series);
        if (!group.isEmpty())
            fields.group = group;
        if (!country.isEmpty())
            fields.country = country;
        m_source.items.append(Channel(fields));
    }
    Q_INVOKABLE void addItems(int count, const QString& type, const QString& country)
    {
        for (int i = 0; i < count; ++i)
            addItem(QStringLiteral("%1-%2").arg(type).arg(i), type, {}, country, {});
    }
    Q_INVOKABLE void addHistory(const QString& id, const QString& name, int position, int total, int daysAgo)
    {
        m_source.history.append(WatchHistory(id, name, std::nullopt, std::nullopt,
                                             QDateTime::currentDateTime().addDays(-daysAgo), position,
                                             total));
    }
    // An entry written to the store (by the player) that the page has not read yet.
    Q_INVOKABLE void storeHistory(const QString& id, const QString& name, int position, int total)
    {
        m_source.storedHistory.append(WatchHistory(id, name, std::nullopt, std::nullopt,
                                                   QDateTime::currentDateTime(), position, total));
    }
    Q_INVOKABLE void addFavorite(const QString& id)
    {
        if (const auto item = m_source.channelById(id))
            m_source.favoriteList.append({*item});
    }
    // The favourites read again, as the library does when the server is back or the catalogue
    // came: the whole list at once, in the order given, and then the notice of a change.
    Q_INVOKABLE void reloadFavorites(const QStringList& ids)
    {
        QList<Channel> favourites;
        for (const QString& id : ids)
            if (const auto item = m_source.channelById(id))
                favourites.append(*item);
        m_source.favoriteList.setItems(std::move(favourites));
        m_source.notify();
    }
    Q_INVOKABLE void setLoading(bool loading, double progress)
    {
        m_source.loading = loading;
        m_source.progress = progress;
    }
    Q_INVOKABLE void setFailures(bool favorite, bool remove, bool clear)
    {
        m_source.failFavorite = favorite;
        m_source.failDelete = remove;
        m_source.failClear = clear;
    }
    Q_INVOKABLE void notify() { m_source.notify(); }
    Q_INVOKABLE QVariant country(const QString& code, const QString& name, const QString& flag,
                                 int count) const
    {
        return QVariant::fromValue(Country{code, name, flag, count});
    }
    // The catalogue as the explore route hands it over.
    Q_INVOKABLE QVariant channelsValue() const { return QVariant::fromValue(m_source.items); }
    Q_INVOKABLE int historyCount() const { return int(m_source.history.size()); }
    Q_INVOKABLE int favoriteCount() const { return int(m_source.favorites().size()); }

    // The last navigation: "push /player", "replace /player", "go /home".
    Q_INVOKABLE QString last() const
    {
        if (m_navigator.calls.isEmpty())
            return {};
        const auto& call = m_navigator.calls.last();
        const char* mode = call.mode == RecordingNavigator::Mode::Go     ? "go"
                           : call.mode == RecordingNavigator::Mode::Push ? "push"
                                                                         : "replace";
        return QString::fromLatin1(mode) + u' ' + call.location;
    }
    // A value of the last navigation's extra: the channel's id for "channel" (or the extra itself
    // when it is a channel), otherwise the value as text.
    Q_INVOKABLE QString lastExtra(const QString& key) const
    {
        if (m_navigator.calls.isEmpty())
            return {};
        const QVariant extra = m_navigator.calls.last().extra;
        if (extra.metaType() == QMetaType::fromType<Channel>())
            return key == u"channel" ? extra.value<Channel>().id() : QString();
        if (extra.metaType() == QMetaType::fromType<Country>())
            return key == u"countryCode" ? extra.value<Country>().countryCode : QString();
        const QVariant value = extra.toMap().value(key);
        if (value.metaType() == QMetaType::fromType<Channel>())
            return value.value<Channel>().id();
        return value.toString();
    }

signals:
    void navigated();

private:
    library_test::FakeLibrarySource& m_source;
    RecordingNavigator& m_navigator;
};

// The drawer's sign-out, which no library test takes.
class NoSignOut final : public AppDrawerServices {
public:
    void clearChannels() override {}
    QCoro::Task<bool> signOut() override { co_return false; }
};

}  // namespace

void setUpUiTest()
{
    static library_test::FakeLibrarySource source;
    static LibraryTestFeed* feed = nullptr;
    static RecordingNavigator navigator([](const RecordingNavigator::Call&) {
        if (feed)
            emit feed->navigated();
    });
    static LibraryServices services(source, navigator);
    static NoSignOut signOut;
    static AppDrawerController drawer(signOut, navigator);
    static LibraryTestFeed instance(source, navigator);
    feed = &instance;
    RootInstance<LibraryServices>::set(&services);
    RootInstance<AppDrawerController>::set(&drawer);
    qmlRegisterSingletonInstance("Zuvelo.Testing.Library", 1, 0, "LibraryTestFeed", &instance);
}

#include "setup.moc"
