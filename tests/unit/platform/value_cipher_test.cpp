/*
 * A cipher turns text into a prefixed string and back, bound to a key and to a context string that
 * must be the same on both sides. The tests cover the round trip, the refusal of changed or moved
 * values, and the key's life in a secret store, where it is made on first use and then reused.
 */
#include "platform/storage/secret_store.h"
#include "platform/storage/storage_error.h"
#include "platform/storage/value_cipher.h"

#include "support/task_outcome.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

QByteArray keyOf(char fill)
{
    return QByteArray(ValueCipher::kKeyBytes, fill);
}

TEST(ValueCipher, RoundTripsAnyTextWithAVersionPrefixAndFreshNonce)
{
    const ValueCipher cipher(keyOf('k'));
    for (const QString& plain : {QString(), u"s3cr\u00e9t \U0001F510"_qs, QString(5000, u'p')}) {
        const QString stored = cipher.encrypt(plain, u"ctx"_qs);
        EXPECT_TRUE(stored.startsWith(u"zv1:"_qs));
        // Short texts are left out because every string contains the empty one.
        EXPECT_FALSE(plain.size() > 3 && stored.contains(plain));
        EXPECT_EQ(cipher.decrypt(stored, u"ctx"_qs), plain);
    }
    EXPECT_NE(cipher.encrypt(u"same"_qs), cipher.encrypt(u"same"_qs));
}

TEST(ValueCipher, AlteredForeignOrMisplacedValuesFailClearly)
{
    const ValueCipher cipher(keyOf('k'));
    const QString stored = cipher.encrypt(u"password"_qs, u"playlists/1/password"_qs);

    QStringList bad;
    // Starting at 4 skips the prefix, and each copy differs from the original in exactly one
    // character.
    for (qsizetype i = 4; i < stored.size(); i += 7) {
        QString altered = stored;
        altered[i] = altered[i] == u'A' ? u'B' : u'A';
        bad << altered;
    }
    bad << stored.left(stored.size() - 1) << stored.left(10) << u"zv1:"_qs << u"zv1:!!!"_qs << u"password"_qs
        << u"zv2:"_qs + stored.mid(4);
    for (const QString& value : bad)
        EXPECT_THROW(cipher.decrypt(value, u"playlists/1/password"_qs), DecryptionError)
            << value.toStdString();

    // The key is right here but the context names another playlist, so a value copied between
    // records does not decrypt.
    EXPECT_THROW(cipher.decrypt(stored, u"playlists/2/password"_qs), DecryptionError);
    EXPECT_THROW(ValueCipher(keyOf('o')).decrypt(stored, u"playlists/1/password"_qs), DecryptionError);
    EXPECT_THROW(ValueCipher(QByteArray(16, 'k')), StorageError);
}

TEST(ValueCipher, KeyIsCreatedOnceInTheSecretStoreAndNeverReplaced)
{
    MemorySecretStore secrets;
    const auto first = QCoro::waitFor(ValueCipher::fromSecretStore(secrets));
    const auto stored = QCoro::waitFor(secrets.read(ValueCipher::kKeyName.toString()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), ValueCipher::kKeyBytes);

    const auto second = QCoro::waitFor(ValueCipher::fromSecretStore(secrets));
    // Decrypting with one cipher what the other encrypted proves that both hold the same key.
    EXPECT_EQ(second->decrypt(first->encrypt(u"v"_qs)), u"v"_qs);

    QCoro::waitFor(secrets.write(ValueCipher::kKeyName.toString(), "short"));
    const auto malformed = outcomeOf(ValueCipher::fromSecretStore(secrets));
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error, u"The local encryption key has the wrong length"_qs);
    // The malformed key stays as it was, since a new key could not decrypt values stored under an
    // earlier one.
    EXPECT_EQ(QCoro::waitFor(secrets.read(ValueCipher::kKeyName.toString())), QByteArray("short"));
}

} // namespace
