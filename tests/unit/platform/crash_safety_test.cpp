/*
 * Starts a separate writer process, kills it after it has reported a number of commits, and opens
 * its folder to see what survived. The stored generation is compared with the reports and with the
 * items, and SQLite then checks the file over its own connection.
 */
#include "platform/storage/box_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zuvelo;

namespace {

// A writer killed with SIGKILL halfway through a transaction leaves the last committed
// generation whole: every item and the preference agree, and the file passes SQLite's check.
TEST(CrashSafety, KilledWriterLeavesLastCommitIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    child.start(QStringLiteral(BOX_WRITER_CHILD), {dir.path()});
    ASSERT_TRUE(child.waitForStarted(10000));

    qint64 lastReported = 0;
    while (lastReported < 30) {
        // readLine() is called only for complete lines, so a half-delivered number is never
        // parsed. No event loop runs here, so the wait is what brings in new output.
        if (!child.canReadLine()) {
            ASSERT_TRUE(child.waitForReadyRead(20000)) << "writer stopped reporting";
        }
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            ASSERT_TRUE(line.startsWith("committed ")) << line.constData();
            // Skips the ten characters of "committed ": "committed 31" gives 31.
            lastReported = line.mid(10).toLongLong();
        }
    }
    child.kill(); // SIGKILL: no clean-up in the writer
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    BoxStore store(dir.path());
    const auto generation = store.preferences().get<qint64>(QStringLiteral("generation"));
    ASSERT_TRUE(generation.has_value());
    // Not equality: the writer may have committed again between its last report read here and the
    // kill.
    EXPECT_GE(*generation, lastReported);
    Box items = store.box(QStringLiteral("items"));
    ASSERT_EQ(items.count(), 50);
    items.forEach([&](const QString& key, QByteArrayView json) {
        const QJsonObject item = QJsonDocument::fromJson(json.toByteArray()).object();
        // The items and the preference are written in one transaction, so an item from another
        // generation would mean that a torn write was kept.
        EXPECT_EQ(item.value("gen").toInteger(), *generation) << key.toStdString();
    });

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

} // namespace
