#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace zuvelo {

// A failure of the on-device stores (SQLite, preferences, secrets, value encryption). Its what()
// is the cause text that the storage layer embeds in its CacheException messages, so it never
// carries a stored value.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A preference was read as another type than the one it was written with.
class PreferenceTypeError : public StorageError {
public:
    using StorageError::StorageError;
};

// A stored encrypted value could not be opened: wrong key, tampering, or not our format.
class DecryptionError : public StorageError {
public:
    using StorageError::StorageError;
};

// The database file is not a database or its structure is broken (SQLite's NOTADB and CORRUPT, or a
// failed integrity check). Only this means the file itself is damaged: busy, locked, full or I/O
// errors are plain StorageErrors and say nothing about the file.
class DatabaseDamagedError : public StorageError {
public:
    using StorageError::StorageError;
};

// The name a damaged file or secret is kept under beside a fresh one: "<name>.damaged-YYYYMMDD-HHMMSS".
inline QString damagedCopyName(const QString& name)
{
    return name + QStringLiteral(".damaged-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// The stored local encryption key cannot be a key (it has the wrong length).
class MalformedKeyError : public StorageError {
public:
    using StorageError::StorageError;
};

}  // namespace zuvelo
