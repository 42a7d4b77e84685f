#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zuvelo {

// A Google Cast sender, where the platform has one. The desktop has none: the service then
// never starts a session and every media action finds that nothing is being cast.
class CastSender {
public:
    virtual ~CastSender() = default;
    // Throws when the sender fails; false when no session is open.
    virtual QCoro::Task<bool> hasSession() = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(qint64 wholeSeconds) = 0;
};

// The process-wide cast wrapper the player's controls read and drive.
class CastService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCasting READ isCasting NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY changed)

public:
    static CastService& instance();
    // The sender is optional; tests pass one.
    explicit CastService(std::unique_ptr<CastSender> sender = nullptr, QObject* parent = nullptr);
    ~CastService() override;

    bool isInitialized() const { return m_isInitialized; }
    bool isCasting() const { return m_isCasting; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    double currentPosition() const { return m_currentPosition; }

    QCoro::Task<> initialize();
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> seek(double seconds);

    // For tests of the media actions: a session that the platform would have opened.
    void setCastingForTest(bool casting) { m_isCasting = casting; }

signals:
    void changed();

private:
    QCoro::Task<bool> sessionOrStop(const char* lostMessage);
    void fail(const std::exception& e);

    std::unique_ptr<CastSender> m_sender;
    bool m_isInitialized = false;
    bool m_isCasting = false;
    std::optional<QString> m_errorMessage;
    double m_currentPosition = 0;
};

}  // namespace zuvelo
