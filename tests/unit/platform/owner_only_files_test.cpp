#include "platform/storage/box_store.h"
#include "platform/storage/file_secret_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zuvelo;

namespace {

// The permission bits of path, or -1 when it does not exist.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void widen(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The data folder holds stream addresses with panel credentials: nobody but the user may list or
// read it, whether the store creates it or finds it (and its files) with wider modes.
TEST(OwnerOnlyFiles, DataFolderAndDatabaseFilesAreOwnerOnly)
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"data/zuvelo"_qs);
    BoxStore first(folder);
    first.box(u"channels"_qs).put(u"k"_qs, QJsonObject{{"url", "http://h/u/p/1"}});
    const QString db = first.databasePath();
    const QStringList files = {db, db + u"-wal"_qs, db + u"-shm"_qs};
    EXPECT_EQ(modeOf(folder), 0700);
    for (const QString& file : files)
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();

    // Left wide by an older version (the first connection keeps -wal and -shm in place).
    widen(folder, 0755);
    for (const QString& file : files)
        widen(file, 0644);
    BoxStore second(folder);
    EXPECT_EQ(second.box(u"channels"_qs).count(), 1);
    EXPECT_EQ(modeOf(folder), 0700);
    for (const QString& file : files)
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
}

TEST(OwnerOnlyFiles, SecretFileAndItsFolderAreTightenedWhenFoundWide)
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"secrets"_qs);
    FileSecretStore store(folder);
    ASSERT_TRUE(QCoro::waitFor(store.write(u"a"_qs, "value")));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(store.filePath()), 0600);

    widen(folder, 0755);
    widen(store.filePath(), 0644);
    FileSecretStore reopened(folder);
    EXPECT_EQ(QCoro::waitFor(reopened.read(u"a"_qs)), QByteArray("value"));
    EXPECT_EQ(modeOf(store.filePath()), 0600);
    ASSERT_TRUE(QCoro::waitFor(reopened.write(u"b"_qs, "second")));
    EXPECT_EQ(modeOf(folder), 0700);
}

}  // namespace
