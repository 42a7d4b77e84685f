#pragma once

#include "platform/storage/secret_store.h"

#include <QJsonObject>

namespace zuvelo {

// Secrets in one JSON file that only the user can read or write (mode 0600), rewritten whole and
// atomically on every change. The fallback where no system keyring answers, and a store for tests.
class FileSecretStore final : public SecretStore {
public:
    static constexpr auto kFileName = "secrets.json";

    explicit FileSecretStore(QString directory);

    QString filePath() const;

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;

    // The synchronous forms, for callers that already run off the event loop.
    std::optional<QByteArray> readNow(const QString& key) const;
    bool writeNow(const QString& key, const QByteArray& value);
    bool removeNow(const QString& key);

private:
    QJsonObject load() const;
    bool save(const QJsonObject& secrets);

    QString m_directory;
};

} // namespace zuvelo
