/*
 * Turns short texts into authenticated ciphertext and back under one key held in memory. The key
 * is read from a SecretStore or generated and written there, and both paths end in the ValueCipher
 * constructor, which checks its length. encrypt() puts nonce, ciphertext and tag in one buffer and
 * encodes it as text; decrypt() undoes this in reverse. Both need the same context, which is
 * authenticated but not stored.
 */
#include "platform/storage/value_cipher.h"

#include "core/logging/log.h"
#include "platform/storage/secret_store.h"
#include "platform/storage/storage_error.h"

#include <sodium.h>

namespace zuvelo {

namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

void ensureSodium()
{
    // The static runs sodium_init() once, even when several threads arrive together, and keeps the
    // result. It is 1 when the library was already initialised, so just a negative value is a
    // failure.
    static const int ready = sodium_init();
    if (ready < 0)
        throw StorageError(QStringLiteral("The encryption library could not be initialised"));
}

// A new random key, stored under name.
QCoro::Task<std::shared_ptr<const ValueCipher>> createKey(SecretStore& store, QString name)
{
    ensureSodium();
    QByteArray key(ValueCipher::kKeyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // Storing comes before the cipher exists: values encrypted under a key that was never saved
    // could not be opened after a restart.
    if (!co_await store.write(name, key))
        throw StorageError(QStringLiteral("The local encryption key could not be stored"));
    auto cipher = std::make_shared<const ValueCipher>(key);
    sodium_memzero(key.data(), size_t(key.size()));
    co_return cipher;
}

}  // namespace

ValueCipher::ValueCipher(const QByteArray& key)
{
    static_assert(kKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    ensureSodium();
    if (key.size() != kKeyBytes)
        throw MalformedKeyError(QStringLiteral("The local encryption key has the wrong length"));
    m_key = key;
    // QByteArray shares its buffer until written to. Without a buffer of its own, data() in the
    // destructor would detach first and wipe a fresh copy instead of the key.
    m_key.detach();
}

ValueCipher::~ValueCipher()
{
    sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QCoro::Task<std::shared_ptr<const ValueCipher>> ValueCipher::fromSecretStore(SecretStore& store)
{
    const QString name = kKeyName.toString();
    if (const auto stored = co_await store.read(name))
        co_return std::make_shared<const ValueCipher>(*stored);
    co_return co_await createKey(store, name);
}

QCoro::Task<std::shared_ptr<const ValueCipher>> ValueCipher::replaceMalformedKey(SecretStore& store)
{
    const QString name = kKeyName.toString();
    // Kept, not dropped: a key that only gained bytes may still open the set-aside values.
    if (const auto old = co_await store.read(name)) {
        const QString kept = damagedCopyName(name);
        // createKey() below writes under the same name, so the old bytes are copied first; failing
        // to keep them does not stop the replacement.
        if (!co_await store.write(kept, *old))
            qCWarning(lcStorage) << "⚠️ Could not keep the malformed local encryption key";
    }
    co_return co_await createKey(store, name);
}

QString ValueCipher::encrypt(QStringView plain, QStringView context) const
{
    const QByteArray message = plain.toUtf8();
    const QByteArray ad = context.toUtf8();
    // Room for a 24-byte nonce, the ciphertext (as long as the message) and a 16-byte tag: a
    // 5-byte message gives 45 bytes, so 60 base64 characters, 64 with the prefix.
    QByteArray out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + message.size() +
                       crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh random nonce per call makes equal texts give different stored forms.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &written,
        reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
        reinterpret_cast<const unsigned char*>(ad.constData()), size_t(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(m_key.constData()));
    return kPrefix.toString() + QString::fromLatin1(out.toBase64(kBase64));
}

QString ValueCipher::decrypt(QStringView stored, QStringView context) const
{
    if (!isEncrypted(stored))
        throw DecryptionError(QStringLiteral("Stored value is not in a known encrypted form"));
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Fewer than 40 bytes cannot hold nonce and tag, and would make the size of plain below
    // negative; exactly 40 is an encrypted empty text.
    if (!decoded || decoded.decoded.size() < overhead)
        throw DecryptionError(QStringLiteral("Stored encrypted value is malformed"));
    const QByteArray& data = decoded.decoded;
    const QByteArray ad = context.toUtf8();
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    QByteArray plain(data.size() - overhead, Qt::Uninitialized);
    unsigned long long length = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
        size_t(data.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES),
        reinterpret_cast<const unsigned char*>(ad.constData()), size_t(ad.size()), nonce,
        reinterpret_cast<const unsigned char*>(m_key.constData()));
    if (rc != 0)
        throw DecryptionError(
            QStringLiteral("Stored encrypted value failed authentication (wrong key or altered)"));
    return QString::fromUtf8(plain.constData(), qsizetype(length));
}

}  // namespace zuvelo
