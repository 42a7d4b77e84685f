/*
 * Turns the AI provider's state into display cards and runs its longer operations as coroutines
 * that report back by signal. Cards are built afresh on each read, so the provider's one change
 * signal is passed on as the notification for what is derived from it; the history's count has its
 * own. The coroutines are started without being awaited, and each holds a QPointer to this object,
 * which may be destroyed while the provider is still working.
 */
#include "ai_settings_controller.h"

#include "core/qml/root_instance.h"

#include <QLoggingCategory>
#include <QPointer>

namespace zuvelo {
namespace {

Q_LOGGING_CATEGORY(lcAISettings, "zuvelo.ai_settings")

// A list entry joined with ", ", any other value as text; empty when the entry is absent.
QString insightText(const QVariantMap& insights, const QString& name)
{
    const QVariant value = insights.value(name);
    if (!value.isValid() || value.isNull())
        return {};
    // A QString also converts to a QStringList, so plain text is excluded here and returned as it
    // is. A list of "Drama" and "Comedy" becomes "Drama, Comedy".
    if (value.canConvert<QStringList>() && value.typeId() != QMetaType::QString)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

AISettingsController::AISettingsController(AIProvider& provider, WatchHistoryListModel& history,
                                           QObject* parent)
    : QObject(parent),
      m_provider(provider),
      m_history(history)
{
    connect(&m_provider, &AIProvider::changed, this, &AISettingsController::changed);
    connect(&m_history, &WatchHistoryListModel::countChanged, this,
            &AISettingsController::watchHistoryCountChanged);
}

AISettingsController* AISettingsController::create(QQmlEngine*, QJSEngine*)
{
    return RootInstance<AISettingsController>::forQml();
}

QVariantList AISettingsController::insightCards() const
{
    const QVariantMap insights = m_provider.insightsMap();
    // "missing" is derived from the finished text, so an empty list or an empty string counts as
    // missing just like an absent entry.
    const auto card = [&](const char* key, const char* icon, const char* entry) {
        const QString value = insightText(insights, QString::fromLatin1(entry));
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("missing"), value.isEmpty()}};
    };
    QVariantList cards{card("ai.favorite_genres", "genres", "topGenres"),
                       card("ai.content_preferences", "category", "favoriteActors"),
                       card("ai.languages", "language", "languages"),
                       card("ai.viewing_patterns", "trending", "viewingPatterns")};
    const QVariantMap recommendations = card("ai.recommendations", "stars", "recommendationText");
    if (!recommendations.value(QStringLiteral("missing")).toBool())
        cards.append(recommendations);
    return cards;
}

void AISettingsController::retryConnection()
{
    m_provider.retryFetchConfig();
}

void AISettingsController::runAnalysis()
{
    // A refused call emits neither result signal, so a caller must not wait for one when the
    // history is empty or an analysis is running.
    if (m_provider.isAnalyzing() || m_history.count() == 0)
        return;
    analysisSteps();
}

QCoro::Task<> AISettingsController::analysisSteps()
{
    QPointer<AISettingsController> self(this);
    try {
        // An exception from either step ends in the handler below, so no recommendations are
        // generated after a failed analysis.
        co_await m_provider.analyzeWatchHistory();
        if (!self)
            co_return;
        co_await m_provider.generateRecommendations();
    } catch (const std::exception& e) {
        // A failed analysis is reported as one, never as a completed one.
        qCWarning(lcAISettings) << "AI analysis failed:" << e.what();
        if (self)
            emit self->analysisFailed();
        co_return;
    }
    if (self)
        emit analysisFinished();
}

void AISettingsController::clearData()
{
    clearSteps();
}

QCoro::Task<> AISettingsController::clearSteps()
{
    // This object may be gone when the await returns; the signal is then skipped.
    QPointer<AISettingsController> self(this);
    co_await m_provider.clearAIData();
    if (self)
        emit cleared();
}

}  // namespace zuvelo
