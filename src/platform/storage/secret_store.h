#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// Small secrets (session tokens, the local encryption key) kept out of every plain file.
// The platform store uses the system keyring through QtKeychain; where no keyring answers
// (CI, a bare desktop) it falls back to a file readable only by the user and warns once.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    // false when the value could not be stored anywhere.
    virtual QCoro::Task<bool> write(QString key, QByteArray value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // Where a damaged store was set aside (its secrets are lost to the app) since the last ask;
    // empty when none was.
    virtual QString takeDamagedCopyPath() { return {}; }

    // The process-wide store of the running app.
    static SecretStore& platform();
};

// For tests and for callers that must not touch the keyring.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QHash<QString, QByteArray> m_values;
};

}  // namespace zuvelo
