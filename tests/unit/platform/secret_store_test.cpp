/*
 * These tests write, read and remove secrets through the file store and through the keychain
 * store, which uses the same kind of file when no session bus is reachable. Both run in temporary
 * directories. Each test ends its file work by checking that only the owner can read or write the
 * file.
 */
#include "platform/storage/file_secret_store.h"
#include "platform/storage/keychain_secret_store.h"

#include "support/log_capture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The match is exact: a group, other or execute bit fails it, and so does a file that does not
// exist.
bool ownerOnly(const QString& path)
{
    // The owner's bits come back under both the owner and the user flags.
    return (QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) == kOwnerOnly;
}

TEST(FileSecretStore, KeepsBinarySecretsInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    const QByteArray binary("\x00\xff\x10key", 6);
    {
        FileSecretStore store(dir.filePath(u"nested"_qs));
        EXPECT_TRUE(QCoro::waitFor(store.write(u"a"_qs, binary)));
        EXPECT_TRUE(QCoro::waitFor(store.write(u"b"_qs, "second")));
        EXPECT_TRUE(ownerOnly(store.filePath()));
    }
    // A second instance on the same folder has to get the secrets from the disk.
    FileSecretStore store(dir.filePath(u"nested"_qs));
    EXPECT_EQ(QCoro::waitFor(store.read(u"a"_qs)), binary);
    EXPECT_TRUE(QCoro::waitFor(store.remove(u"a"_qs)));
    EXPECT_FALSE(QCoro::waitFor(store.read(u"a"_qs)).has_value());
    EXPECT_EQ(QCoro::waitFor(store.read(u"b"_qs)), QByteArray("second"));
    EXPECT_TRUE(ownerOnly(store.filePath()));
}

// Without a session bus the keyring is not tried (nothing can hang); the store falls back to the
// owner-only file at once and says so once.
TEST(KeychainSecretStore, WithoutSessionBusFallsBackToFileWithOneWarning)
{
    QTemporaryDir dir;
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // D-Bus clients also look for a bus socket in the runtime directory, so clearing the address
    // alone could still reach the real session.
    qputenv("XDG_RUNTIME_DIR", dir.filePath(u"runtime"_qs).toLocal8Bit());

    LogCapture log;
    KeychainSecretStore store(u"zuvelo-test"_qs, dir.path());
    EXPECT_TRUE(QCoro::waitFor(store.write(u"token"_qs, "abc")));
    EXPECT_EQ(QCoro::waitFor(store.read(u"token"_qs)), QByteArray("abc"));
    EXPECT_TRUE(QCoro::waitFor(store.remove(u"token"_qs)));
    EXPECT_FALSE(QCoro::waitFor(store.read(u"token"_qs)).has_value());

    EXPECT_TRUE(store.usesFallback());
    EXPECT_TRUE(ownerOnly(FileSecretStore(dir.path()).filePath()));
    // Four operations ran above, yet the warning may appear only once.
    EXPECT_EQ(log.lines().filter(u"No system keyring"_qs).size(), 1);
    EXPECT_FALSE(log.all().contains(u"abc"_qs));

    // An empty saved value counts as unset, so the variable then stays removed.
    if (!savedBus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    savedRuntime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
