#pragma once

#include "presentation/screens/library/library_rules.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace zuvelo {

class LibraryServices;

// The watch-history page's rows and actions over the user's history. The rows are day headings
// ({"header": true, "dayKind", "dayText"}) and entries, filtered by the selected chip. A removed
// entry is hidden at once and deleted only when its undo offer ends (commitRemoval), so Undo
// brings it back without touching the store.
class WatchHistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    explicit WatchHistoryController(QObject* parent = nullptr);
    // A removal still on offer for undo is carried out.
    ~WatchHistoryController() override;

    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    QVariantList rows() const;
    bool isEmpty() const;
    bool refreshing() const { return m_refreshing; }

    // Opens the entry's item: {"action": "played"}, {"action": "ask", "position", "total",
    // "title"} when the resume question is needed (answer with playFrom), or {"action":
    // "unavailable"} when neither the catalogue nor the loaded series hold it. An episode of a
    // series whose episodes are not loaded yet answers {"action": "loading"} and, once they are,
    // one of the others through playAnswered.
    Q_INVOKABLE QVariantMap play(const QString& channelId);
    Q_INVOKABLE void playFrom(const QString& channelId, bool resume);
    Q_INVOKABLE void remove(const QString& channelId);
    Q_INVOKABLE void undoRemoval();
    Q_INVOKABLE void commitRemoval();
    // Answers by cleared or clearFailed.
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void refresh();

signals:
    void changed();
    void removalFailed(const QString& name);
    void cleared();
    void clearFailed();
    void playAnswered(const QString& channelId, const QVariantMap& answer);

private:
    std::optional<WatchHistory> entry(const QString& channelId) const;
    // The resume rule for an entry whose item is at hand.
    QVariantMap answer(const WatchHistory& entry);
    QCoro::Task<void> fetchThenPlay(QString channelId, QString seriesId);
    void open(const WatchHistory& entry, int startPosition);

    LibraryServices& m_services;
    QString m_filter = QStringLiteral("all");
    QString m_language;
    QString m_pendingRemoval;
    bool m_refreshing = false;
    bool m_fetching = false;
};

}  // namespace zuvelo
