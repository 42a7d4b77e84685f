#pragma once

#include "platform/storage/file_secret_store.h"
#include "platform/storage/secret_store.h"

#include <chrono>

namespace QKeychain {
class Job;
}

namespace zuvelo {

// The system keyring through QtKeychain. Where none answers (no D-Bus session bus, no secret
// service, an error, or no reply within the time-out) it switches, for the rest of the process,
// to a FileSecretStore in the fallback folder and logs one warning. Without a session bus it
// does not even try, so nothing waits on a bus that is not there.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore(QString service, QString fallbackDirectory,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3));

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;

    bool usesFallback() const { return m_fallback; }
    QString takeDamagedCopyPath() override { return m_file.takeDamagedCopyPath(); }

private:
    enum class Outcome { Done, NotFound, Unavailable };
    // Runs one job; Unavailable (after switching to the file) when the keyring did not serve it.
    QCoro::Task<Outcome> run(QKeychain::Job* job, QByteArray* data);
    // False once the store has switched to the file (checking for a session bus first).
    bool keyringUsable();
    void switchToFile(const QString& reason);

    QString m_service;
    FileSecretStore m_file;
    std::chrono::milliseconds m_timeout;
    bool m_fallback = false;
};

}  // namespace zuvelo
