/*
 * Runs the timed operations as coroutines with the same steps: raise a busy flag, emit changed(),
 * wait, then write the result, lower the flag and emit changed() again. Every property shares that
 * one signal, so a view reads all of them afresh at each step.
 */
#include "presentation/state/ai_provider.h"

#include <QDateTime>
#include <QPointer>

#include <QCoro/QCoroTimer>

namespace zuvelo {

AIProvider::AIProvider(QObject* parent) : AIProvider(Delays{}, parent) {}

AIProvider::AIProvider(Delays delays, QObject* parent) : QObject(parent), m_delays(delays) {}

QStringList AIProvider::fixedRecommendations()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")};
}

void AIProvider::toggleAI(bool enabled)
{
    m_isEnabled = enabled;
    emit changed();
}

QCoro::Task<void> AIProvider::retryFetchConfig()
{
    // The object may be destroyed during the wait; the guarded pointer is then null, and no member
    // may be touched after it.
    QPointer<AIProvider> self(this);
    m_isFetchingConfig = true;
    m_errorMessage.reset();
    emit changed();
    co_await QCoro::sleepFor(m_delays.short_);
    if (!self)
        co_return;
    m_isAvailable = true;
    m_errorMessage.reset();
    m_isFetchingConfig = false;
    emit changed();
}

QCoro::Task<void> AIProvider::analyzeWatchHistory()
{
    QPointer<AIProvider> self(this);
    m_isAnalyzing = true;
    emit changed();
    co_await QCoro::sleepFor(m_delays.long_);
    if (!self)
        co_return;
    // The map is replaced as a whole, and the recommendations change with it under a single
    // signal.
    m_insights = QVariantMap{
        {QStringLiteral("topGenres"), QStringList{"Action", "Comedy", "Drama"}},
        {QStringLiteral("watchTimeHours"), 24},
        {QStringLiteral("favoriteActors"), QStringList{"Actor 1", "Actor 2"}},
        {QStringLiteral("analyzedAt"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
    };
    m_recommendations = fixedRecommendations();
    m_isAnalyzing = false;
    emit changed();
}

QCoro::Task<void> AIProvider::generateRecommendations()
{
    QPointer<AIProvider> self(this);
    m_isAnalyzing = true;
    emit changed();
    co_await QCoro::sleepFor(m_delays.short_);
    if (!self)
        co_return;
    m_recommendations = fixedRecommendations();
    m_isAnalyzing = false;
    emit changed();
}

QCoro::Task<void> AIProvider::clearAIData()
{
    m_recommendations = QStringList();
    m_insights.reset();
    emit changed();
    // Makes this a coroutine like its siblings although it never waits; the data is already
    // cleared when the caller gets the task.
    co_return;
}

}  // namespace zuvelo
