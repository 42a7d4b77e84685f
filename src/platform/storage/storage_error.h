#pragma once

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

} // namespace zuvelo
