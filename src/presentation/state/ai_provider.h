#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zuvelo {

// The state of the AI settings screen. No AI service stands behind it yet: its operations give
// fixed results after fixed waits, read no other model and call no network service; nothing is
// kept between runs.
class AIProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(QStringList recommendations READ recommendations NOTIFY changed)
    Q_PROPERTY(bool isFetchingConfig READ isFetchingConfig NOTIFY changed)
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(QVariantMap insights READ insightsMap NOTIFY changed)

public:
    // The waits of the operations (1 s and 2 s in the app; tests shorten them).
    struct Delays {
        std::chrono::milliseconds short_{1'000};
        std::chrono::milliseconds long_{2'000};
    };

    explicit AIProvider(QObject* parent = nullptr);
    AIProvider(Delays delays, QObject* parent = nullptr);

    bool isAvailable() const { return m_isAvailable; }
    bool isEnabled() const { return m_isEnabled; }
    const QStringList& recommendations() const { return m_recommendations; }
    bool isFetchingConfig() const { return m_isFetchingConfig; }
    bool isAnalyzing() const { return m_isAnalyzing; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const std::optional<QVariantMap>& insights() const { return m_insights; }
    QVariantMap insightsMap() const { return m_insights.value_or(QVariantMap()); }

    Q_INVOKABLE void toggleAI(bool enabled);
    QCoro::Task<void> retryFetchConfig();
    QCoro::Task<void> analyzeWatchHistory();
    QCoro::Task<void> generateRecommendations();
    QCoro::Task<void> clearAIData();

signals:
    void changed();

private:
    static QStringList fixedRecommendations();

    Delays m_delays;
    bool m_isAvailable = false;
    bool m_isEnabled = false;
    QStringList m_recommendations;
    bool m_isFetchingConfig = false;
    bool m_isAnalyzing = false;
    std::optional<QString> m_errorMessage;
    std::optional<QVariantMap> m_insights;
};

}  // namespace zuvelo
