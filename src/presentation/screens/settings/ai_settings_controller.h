#pragma once

#include "presentation/state/ai_provider.h"
#include "presentation/state/watch_history_list_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The AI settings page's view of the provider and of the watch history's size. It keeps no copy:
// every read goes to the provider, and the page's actions go straight to its operations.
class AISettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(bool isFetchingConfig READ isFetchingConfig NOTIFY changed)
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasInsights READ hasInsights NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(QVariantList insightCards READ insightCards NOTIFY changed)
    Q_PROPERTY(int watchHistoryCount READ watchHistoryCount NOTIFY watchHistoryCountChanged)

public:
    AISettingsController(AIProvider& provider, WatchHistoryListModel& history, QObject* parent = nullptr);
    static AISettingsController* create(QQmlEngine*, QJSEngine*);

    bool isAvailable() const { return m_provider.isAvailable(); }
    bool isEnabled() const { return m_provider.isEnabled(); }
    bool isFetchingConfig() const { return m_provider.isFetchingConfig(); }
    bool isAnalyzing() const { return m_provider.isAnalyzing(); }
    QString errorText() const { return m_provider.errorMessageText(); }
    bool hasError() const { return m_provider.errorMessage().has_value(); }
    bool hasInsights() const { return m_provider.insights().has_value(); }
    bool canClear() const { return hasInsights() || !m_provider.recommendations().isEmpty(); }
    // {key, icon, value, missing} per insight card, in page order; the recommendations card only
    // when its text is not empty. A missing entry has an empty value and missing set.
    QVariantList insightCards() const;
    int watchHistoryCount() const { return m_history.count(); }

    Q_INVOKABLE void retryConnection();
    Q_INVOKABLE void setEnabled(bool enabled) { m_provider.toggleAI(enabled); }
    // Analyses the watch history, then generates recommendations; answers by analysisFinished or
    // analysisFailed.
    Q_INVOKABLE void runAnalysis();
    // Clears the results; answers by cleared.
    Q_INVOKABLE void clearData();

signals:
    void changed();
    void watchHistoryCountChanged();
    void analysisFinished();
    void analysisFailed();
    void cleared();

private:
    QCoro::Task<> analysisSteps();
    QCoro::Task<> clearSteps();

    AIProvider& m_provider;
    WatchHistoryListModel& m_history;
};

}  // namespace zuvelo
