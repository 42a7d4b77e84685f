/*
 * Keeps secrets as base64 strings in one JSON object on disk. Reading loads the file; writing and
 * removing load it, change the object in memory and save it whole. No secrets are cached between
 * calls. The coroutine methods wrap the synchronous ones and never suspend to wait, so the file
 * work runs on the caller's thread. Although const, load() can move a damaged file aside and note
 * the new path in a mutable member for takeDamagedCopyPath().
 */
#include "platform/storage/file_secret_store.h"

#include "core/logging/log.h"
#include "platform/storage/owner_only.h"
#include "platform/storage/storage_error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace zuvelo {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

FileSecretStore::FileSecretStore(QString directory) : m_directory(std::move(directory)) {}

QString FileSecretStore::filePath() const
{
    return QDir(m_directory).filePath(QString::fromLatin1(kFileName));
}

QJsonObject FileSecretStore::load() const
{
    // A file left readable by others (an older version, a copied profile) is closed to them first.
    if (!restrictToOwner(filePath()))
        qCWarning(lcStorage) << "⚠️ Could not restrict the secret file to this user";
    // A file that does not exist yet counts as an empty set of secrets.
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Closed before a possible rename, since Windows does not rename a file that is held open.
    file.close();
    // Covers text that fails to parse, which gives a null document, as well as valid JSON with an
    // array at the top.
    if (!document.isObject()) {
        setAsideDamaged();
        return {};
    }
    return document.object();
}

// Kept, like a damaged database, rather than overwritten by the next write.
void FileSecretStore::setAsideDamaged() const
{
    const QString dated = damagedCopyName(filePath());
    QString kept = dated;
    for (int n = 2; QFile::exists(kept); ++n)
        kept = dated + u'-' + QString::number(n);
    if (!QFile::rename(filePath(), kept)) {
        qCWarning(lcStorage)
            << "⚠️ Secret file is unreadable and could not be moved aside; treating it as empty";
        return;
    }
    // Set after the rename succeeded, so a reported path names a copy that was really made.
    m_damagedCopyPath = kept;
    qCWarning(lcStorage).noquote() << "⚠️ Secret file is unreadable; kept it as" << kept
                                   << "and started with no secrets";
}

bool FileSecretStore::save(const QJsonObject& secrets)
{
    // QSaveFile puts its temporary file beside the target, so the folder must exist first.
    if (!makeOwnerOnlyFolder(m_directory))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any secret is written into it; the rename keeps the mode.
    if (!file.setPermissions(kOwnerOnly)) {
        file.cancelWriting();
        return false;
    }
    // The result of write needs no check here: QSaveFile remembers a write error, and commit()
    // then returns false and leaves the previous file in place.
    file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    return file.commit();
}

std::optional<QByteArray> FileSecretStore::readNow(const QString& key) const
{
    const QJsonValue value = load().value(key);
    if (!value.isString())
        return std::nullopt;
    return QByteArray::fromBase64(value.toString().toLatin1());
}

bool FileSecretStore::writeNow(const QString& key, const QByteArray& value)
{
    QJsonObject secrets = load();
    // Secrets are raw bytes, which a JSON string cannot carry unchanged; base64 can. The two bytes
    // FF 00 are stored as "/wA=".
    secrets.insert(key, QString::fromLatin1(value.toBase64()));
    return save(secrets);
}

bool FileSecretStore::removeNow(const QString& key)
{
    QJsonObject secrets = load();
    // An absent key counts as removed and the file is not rewritten. KeychainSecretStore::remove
    // relies on this when the secret was never in the file.
    if (!secrets.contains(key))
        return true;
    secrets.remove(key);
    return save(secrets);
}

QCoro::Task<std::optional<QByteArray>> FileSecretStore::read(QString key)
{
    co_return readNow(key);
}

QCoro::Task<bool> FileSecretStore::write(QString key, QByteArray value)
{
    co_return writeNow(key, value);
}

QCoro::Task<bool> FileSecretStore::remove(QString key)
{
    co_return removeNow(key);
}

}  // namespace zuvelo
