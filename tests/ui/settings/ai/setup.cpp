// The AI settings page over the real provider with shortened waits, and a watch history the
// tests fill through a test hook.
#include "core/qml/root_instance.h"
#include "presentation/screens/settings/ai_settings_controller.h"
#include "presentation/state/ai_provider.h"
#include "presentation/state/watch_history_list_model.h"

#include <QQmlEngine>

namespace {

using namespace std::chrono_literals;

// Sets the number of watch-history entries the page counts.
class AIHistoryFeed : public QObject {
    Q_OBJECT

public:
    explicit AIHistoryFeed(zuvelo::WatchHistoryListModel& history) : m_history(history) {}
    Q_INVOKABLE void setCount(int count)
    {
        QList<zuvelo::WatchHistory> entries;
        for (int i = 0; i < count; ++i)
            entries.append(zuvelo::WatchHistory(QString::number(i), QStringLiteral("Film %1").arg(i),
                                                std::nullopt, std::nullopt, QDateTime::currentDateTime(),
                                                60));
        m_history.setEntries(std::move(entries));
    }

private:
    zuvelo::WatchHistoryListModel& m_history;
};

}  // namespace

void setUpUiTest()
{
    using namespace zuvelo;
    static AIProvider provider(AIProvider::Delays{.short_ = 150ms, .long_ = 300ms});
    static WatchHistoryListModel history;
    static AISettingsController controller(provider, history);
    static AIHistoryFeed feed(history);
    RootInstance<AISettingsController>::set(&controller);
    qmlRegisterSingletonInstance("Zuvelo.Testing.AISettings", 1, 0, "AIHistoryFeed", &feed);
}

#include "setup.moc"
