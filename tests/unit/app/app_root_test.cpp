// The root on real start-ups in a throw-away home: a start that had to set a damaged local store
// aside owes the user one notice; a clean start owes none.
#include "app/app.h"
#include "platform/storage/box_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace zuvelo;

namespace {

const QString kEnglishNotice =
    QStringLiteral("Your saved data was damaged and has been reset. Please sign in again; your channels will "
                   "download again.");

QString noticeOfAStart()
{
    MyApp root(*qGuiApp);
    const std::optional<QString> failure = root.bringUp();
    EXPECT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
    return root.startNotice();
}

TEST(AppRoot, OnlyTheStartThatRecoveredADamagedStoreHasANotice)
{
    EXPECT_TRUE(noticeOfAStart().isEmpty());  // the first start: no store yet, nothing damaged

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QFile store(QDir(dataDir).filePath(QString::fromLatin1(BoxStore::kFileName)));
    ASSERT_TRUE(store.exists());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write(QByteArray(64 * 1024, 'x'));
    store.close();

    EXPECT_EQ(noticeOfAStart(), kEnglishNotice);
    EXPECT_TRUE(noticeOfAStart().isEmpty());  // told once: the next start is clean
}

}  // namespace

int main(int argc, char** argv)
{
    // A home of its own: the store, the secrets and the settings of a real start land there.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // secrets in the fallback file, not the user's keyring
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZuveloRootTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
