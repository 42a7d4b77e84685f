/*
 * Keeps secrets in an in-memory hash that goes away with the object; its coroutines await nothing,
 * an absent key reads as no value, and a write replaces an earlier one.
 */
#include "platform/storage/secret_store.h"

namespace zuvelo {

QCoro::Task<std::optional<QByteArray>> MemorySecretStore::read(QString key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QByteArray value)
{
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    m_values.remove(key);
    co_return true;
}

// SecretStore::platform() lives with the keychain-backed store (keychain_secret_store.cpp).

} // namespace zuvelo
