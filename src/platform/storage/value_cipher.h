#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <QCoro/QCoroTask>

#include <memory>

namespace zuvelo {

class SecretStore;

// Authenticated encryption of small stored values (XChaCha20-Poly1305, libsodium) under one
// random key kept in the SecretStore. The stored form is text: "zv1:" followed by the base64url
// of nonce and ciphertext; a later cipher gets a new prefix. A context text (for example the
// preference key) is bound into the tag, so a value moved to another place does not open.
// Thread-safe: all operations are const.
class ValueCipher {
public:
    static constexpr qsizetype kKeyBytes = 32;
    static constexpr QStringView kPrefix = u"zv1:";
    // Name of the key in the SecretStore.
    static constexpr QStringView kKeyName = u"local_value_key";

    // Throws StorageError when the key has the wrong length or libsodium cannot start.
    explicit ValueCipher(const QByteArray& key);
    ~ValueCipher();
    ValueCipher(const ValueCipher&) = delete;
    ValueCipher& operator=(const ValueCipher&) = delete;

    // Reads the key from the store, creating and storing a random one on first use. Throws
    // StorageError when the key cannot be stored, MalformedKeyError when the stored one has the
    // wrong length (it is never replaced here: that is the owner's decision, see replaceMalformedKey).
    // Call once per store and share the result: two first uses at the same time would make two keys.
    static QCoro::Task<std::shared_ptr<const ValueCipher>> fromSecretStore(SecretStore& store);

    // Keeps the malformed key under "<kKeyName>.damaged-YYYYMMDD-HHMMSS" in the store and stores a
    // new random one. Every value encrypted under the old key stays unreadable: the caller sets
    // those values aside. Throws StorageError when the new key cannot be stored.
    static QCoro::Task<std::shared_ptr<const ValueCipher>> replaceMalformedKey(SecretStore& store);

    QString encrypt(QStringView plain, QStringView context = {}) const;
    // Throws DecryptionError on a wrong key, a changed byte, another context or a foreign format.
    QString decrypt(QStringView stored, QStringView context = {}) const;

    static bool isEncrypted(QStringView stored) { return stored.startsWith(kPrefix); }

private:
    QByteArray m_key;
};

}  // namespace zuvelo
