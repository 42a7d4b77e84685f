// The root on real start-ups in a throw-away home: a start that had to set a damaged local store
// or damaged secrets aside owes the user one notice; a clean start owes none.
#include "app/app.h"
#include "platform/storage/box_store.h"

#include "support/throwaway_home.h"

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

    // The secrets (the session and the store's key) damaged: the same notice, once.
    QFile secrets(QDir(dataDir).filePath(QStringLiteral("secrets.json")));
    ASSERT_TRUE(secrets.exists());
    ASSERT_TRUE(secrets.open(QIODevice::WriteOnly | QIODevice::Truncate));
    secrets.write("{\"hosted_backend_session\": ");
    secrets.close();
    EXPECT_EQ(noticeOfAStart(), kEnglishNotice);
    EXPECT_TRUE(noticeOfAStart().isEmpty());
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useThrowawayHome(home);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZuveloRootTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
