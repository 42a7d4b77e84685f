#pragma once

#include "platform/storage/secret_store.h"

#include <QJsonObject>

#include <utility>

namespace zuvelo {

// Secrets in one JSON file that only the user can read or write (mode 0600), rewritten whole and
// atomically on every change. The fallback where no system keyring answers, and a store for tests.
// A file that is not a JSON object is moved aside ("secrets.json.damaged-<time>") the first time
// it is read, never overwritten: the store then starts empty and says where the copy went.
class FileSecretStore final : public SecretStore {
public:
    static constexpr auto kFileName = "secrets.json";

    explicit FileSecretStore(QString directory);

    QString filePath() const;

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;
    QString takeDamagedCopyPath() override { return std::exchange(m_damagedCopyPath, QString()); }

    // The synchronous forms, for callers that already run off the event loop.
    std::optional<QByteArray> readNow(const QString& key) const;
    bool writeNow(const QString& key, const QByteArray& value);
    bool removeNow(const QString& key);

private:
    QJsonObject load() const;
    bool save(const QJsonObject& secrets);
    void setAsideDamaged() const;

    QString m_directory;
    mutable QString m_damagedCopyPath;
};

}  // namespace zuvelo
