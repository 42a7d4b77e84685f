/*
 * Exercises BoxStore on real SQLite files in temporary folders: named boxes of keyed values,
 * preferences beside them, and the upkeep of the file itself. The first tests cover reading,
 * ordering, transactions and the rule that a store is used on the thread that opened it. The later
 * ones break, shrink or rename database files to check how damage is told apart from passing
 * trouble and how space is given back. Where a test touches the file directly, it closes the store
 * first or has not opened it yet.
 */
#include "platform/storage/box_store.h"
#include "platform/storage/sqlite_connection.h"
#include "platform/storage/storage_error.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include <sys/stat.h>

using namespace zuvelo;

namespace {

class BoxStoreTest : public ::testing::Test {
protected:
    // A new folder per test, removed with the fixture. Stores are locals of the test bodies and so
    // are closed before it goes.
    QTemporaryDir dir;
};

TEST_F(BoxStoreTest, ValuesSurviveReopenAndListInCodePointKeyOrder)
{
    const QStringList keys = {u"b"_qs,  u"a"_qs, u"B"_qs,  u"\u00e9"_qs,
                              u"10"_qs, u"9"_qs, u"_x"_qs, u"a b"_qs};
    {
        // The inner scope closes this store, so the values read below come from disk and not from
        // the first connection.
        BoxStore store(dir.path());
        Box box = store.box(u"channels"_qs);
        for (const QString& key : keys)
            box.put(key, QJsonObject{{"id", key}});
        // Writing an existing key replaces its value: the count stays at eight.
        box.put(u"a"_qs, QJsonObject{{"id", "replaced"}});
    }
    BoxStore store(dir.path());
    Box box = store.box(u"channels"_qs);
    const QStringList expected = {u"10"_qs, u"9"_qs,   u"B"_qs, u"_x"_qs,
                                  u"a"_qs,  u"a b"_qs, u"b"_qs, u"\u00e9"_qs};
    EXPECT_EQ(box.keys(), expected);
    EXPECT_EQ(box.count(), keys.size());
    EXPECT_EQ(box.getJson(u"a"_qs)->object().value("id").toString(), u"replaced"_qs);
    EXPECT_EQ(box.getJson(u"\u00e9"_qs)->object().value("id").toString(), u"\u00e9"_qs);
    EXPECT_FALSE(box.getRaw(u"missing"_qs).has_value());

    QStringList visited;
    box.forEach([&](const QString& key, QByteArrayView) { visited << key; });
    EXPECT_EQ(visited, expected);
}

TEST_F(BoxStoreTest, BoxNamesOutsideLowercaseAndUnderscoreAreRefused)
{
    BoxStore store(dir.path());
    // One character outside the set is enough: "x1" falls on its digit and "a b" on its space. The
    // empty name is refused as well.
    for (const QString& bad : {u""_qs, u"Channels"_qs, u"x1"_qs, u"a b"_qs, u"a;drop table preferences"_qs,
                               u"box-1"_qs, u"\u00e9t\u00e9"_qs})
        EXPECT_THROW(store.box(bad), StorageError) << bad.toStdString();
    EXPECT_NO_THROW(store.box(u"watch_history"_qs));
}

TEST_F(BoxStoreTest, RemoveClearAndBoxesAreSeparate)
{
    BoxStore store(dir.path());
    Box first = store.box(u"first"_qs);
    Box second = store.box(u"second"_qs);
    first.putAll({{u"a"_qs, "{}"}, {u"b"_qs, "[1]"}, {u"c"_qs, "{\"x\":1}"}});
    second.put(u"a"_qs, QJsonObject{{"other", true}});

    first.remove(u"b"_qs);
    // Removing a key that was never there is no error and changes nothing.
    first.remove(u"never"_qs);
    EXPECT_EQ(first.keys(), QStringList({u"a"_qs, u"c"_qs}));
    EXPECT_TRUE(first.getJson(u"c"_qs)->isObject());

    // "a" exists in both boxes, so a clear that reached beyond its own box would show in the last
    // check.
    first.clear();
    EXPECT_EQ(first.count(), 0);
    EXPECT_TRUE(second.contains(u"a"_qs));
}

TEST_F(BoxStoreTest, FailedTransactionKeepsNothingOfIt)
{
    BoxStore store(dir.path());
    Box box = store.box(u"items"_qs);
    box.put(u"kept"_qs, QJsonObject{{"v", 1}});
    // transaction() undoes the writes and lets the exception through to the caller. Boxes and
    // preferences share the one transaction, so the replaced value, the new key and the flag all
    // go back together.
    EXPECT_THROW(store.transaction([&] {
        box.put(u"kept"_qs, QJsonObject{{"v", 2}});
        box.putAll({{u"new"_qs, "{}"}});
        store.preferences().set(u"flag"_qs, true);
        throw StorageError(u"stop"_qs);
    }),
                 StorageError);
    EXPECT_EQ(box.keys(), QStringList{u"kept"_qs});
    EXPECT_EQ(box.getJson(u"kept"_qs)->object().value("v").toInt(), 1);
    EXPECT_FALSE(store.preferences().contains(u"flag"_qs));
}

TEST_F(BoxStoreTest, ReadsAValueIntoTheCallersBuffer)
{
    BoxStore store(dir.path());
    Box box = store.box(u"items"_qs);
    QByteArray large(3 * 1024 * 1024, 'x');  // spans many database pages
    large[0] = '"';
    large[large.size() - 1] = '"';
    large[12345] = '\xC3';  // bytes are copied as stored, whatever they are
    large[12346] = '\xA9';
    box.putAll({{u"large"_qs, large}, {u"empty"_qs, ""}});

    // The store tells the callback the size and writes to the address it returns, so the caller
    // owns the memory. Eight extra "#" bytes act as a fence: a write past the value would change
    // them. The call count shows whether the callback ran at all.
    const auto read = [&](const QString& key, int& calls) {
        QByteArray buffer;
        const bool found = box.readRawInto(key, [&](qsizetype size) {
            ++calls;
            buffer = QByteArray(size + 8, '#');  // room past the value stays as the caller left it
            return buffer.data();
        });
        return found ? std::optional(buffer) : std::nullopt;
    };
    int calls = 0;
    const auto got = read(u"large"_qs, calls);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->left(large.size()), large);
    EXPECT_EQ(got->mid(large.size()), QByteArray(8, '#'));
    // An empty value is still a found one: the callback runs with size 0 and only the fence
    // remains. That keeps it distinct from a missing key, for which the callback is not called.
    EXPECT_EQ(read(u"empty"_qs, calls), QByteArray(8, '#'));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(read(u"missing"_qs, calls).has_value());
    EXPECT_EQ(calls, 2);  // nothing is placed for an absent key
    EXPECT_TRUE(box.contains(u"empty"_qs));
    EXPECT_FALSE(box.contains(u"missing"_qs));
}

TEST_F(BoxStoreTest, StoredTextThatIsNotJsonIsAnErrorOnTypedRead)
{
    BoxStore store(dir.path());
    Box box = store.box(u"items"_qs);
    // putRaw stores the bytes without parsing them, and getRaw returns them unchanged; only
    // getJson looks at the content.
    box.putRaw(u"bad"_qs, "{not json");
    EXPECT_EQ(*box.getRaw(u"bad"_qs), QByteArray("{not json"));
    EXPECT_THROW(box.getJson(u"bad"_qs), StorageError);
}

TEST_F(BoxStoreTest, NestedListingOfTheSameBoxDoesNotDisturbTheOuterOne)
{
    BoxStore store(dir.path());
    Box box = store.box(u"items"_qs);
    box.putAll({{u"a"_qs, "1"}, {u"b"_qs, "2"}, {u"c"_qs, "3"}});
    int pairs = 0;
    box.forEach([&](const QString&, QByteArrayView) {
        box.forEach([&](const QString&, QByteArrayView) { ++pairs; });
    });
    // Three outer rows times three inner ones. If both loops shared one cursor, the inner run
    // would use up the outer one and the total would fall short.
    EXPECT_EQ(pairs, 9);
}

// Threading rule: a store belongs to its thread; a worker opens its own over the same folder and
// writes in bulk while the main thread keeps reading the last commit.
TEST_F(BoxStoreTest, WorkerThreadUsesItsOwnConnection)
{
    BoxStore store(dir.path());
    Box box = store.box(u"channels_cache"_qs);
    box.put(u"before"_qs, QJsonObject{});

    // A plain thread: QFuture::result() may run the job on the waiting thread itself.
    bool refused = false;
    // The exception is caught inside the thread, since one that left it would end the process.
    // Joining before the flag is read makes a plain bool enough.
    std::thread([&] {
        try {
            box.count();
        } catch (const StorageError&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);

    // The path is copied into the job, and the store is opened inside it so that it belongs to the
    // worker thread.
    auto writer = QtConcurrent::run([path = dir.path()] {
        BoxStore own(path);
        Box cache = own.box(u"channels_cache"_qs);
        QList<std::pair<QString, QByteArray>> batch;
        for (int round = 0; round < 10; ++round) {
            batch.clear();
            for (int i = 0; i < 2000; ++i)
                batch.append(
                    {QStringLiteral("item_%1_%2").arg(round).arg(i), QByteArray("{\"name\":\"x\"}")});
            cache.putAll(batch);
        }
    });
    qint64 lastSeen = 0;
    while (!writer.isFinished()) {
        const qint64 seen = box.count();
        // One row was there before, and batches add 2000: after three of them the count is 6001,
        // and 6000 % 2000 is 0. A different remainder would mean that putAll is visible before it
        // is complete.
        EXPECT_EQ((seen - 1) % 2000, 0) << "a reader saw half a batch";
        EXPECT_GE(seen, lastSeen);
        lastSeen = seen;
    }
    writer.waitForFinished();
    // The first row plus 10 × 2000.
    EXPECT_EQ(box.count(), 20001);
}

// Only a broken file is damage; a busy, locked, full or failing disk says nothing about the file,
// so the store above must never be discarded for one of those.
TEST_F(BoxStoreTest, OnlyCorruptionIsReportedAsDamage)
{
    // fail() is called directly with a result code, so no real disk fault has to be produced.
    SqliteConnection connection(dir.filePath(u"db"_qs));
    // SQLITE_CORRUPT_INDEX is an extended code: its low byte is that of SQLITE_CORRUPT (779 & 0xff
    // = 11), so comparing whole codes alone would miss it.
    for (const int code : {SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_CORRUPT_INDEX})
        EXPECT_THROW(connection.fail(code, "reading"), DatabaseDamagedError) << code;
    for (const int code : {SQLITE_BUSY, SQLITE_BUSY_SNAPSHOT, SQLITE_LOCKED, SQLITE_FULL, SQLITE_IOERR_WRITE,
                           SQLITE_IOERR_SHORT_READ, SQLITE_READONLY, SQLITE_CANTOPEN, SQLITE_PERM}) {
        // Handlers are tried in order, so the damage type stands first; behind StorageError it
        // would go unnoticed if it derives from it. The empty last handler is the expected
        // outcome.
        try {
            connection.fail(code, "writing");
            ADD_FAILURE() << "no error for " << code;
        } catch (const DatabaseDamagedError&) {
            ADD_FAILURE() << "damage reported for " << code;
        } catch (const StorageError&) {
        }
    }
}

// A broken page deep in the file does not show when the store opens, only when it is read: the
// check at open finds it before any operation does.
TEST_F(BoxStoreTest, IntegrityCheckFindsABrokenPageThatOpeningMisses)
{
    const QString path = BoxStore::databasePathIn(dir.path());
    {
        BoxStore store(dir.path());
        QList<std::pair<QString, QByteArray>> entries;
        for (int i = 0; i < 3000; ++i)
            entries.append({QString::number(i), "{\"name\":\"channel " + QByteArray::number(i) + "\"}"});
        store.box(u"channels"_qs).putAll(entries);
        // The same check passes on the whole file, so the failure at the end comes from the
        // overwritten page.
        EXPECT_NO_THROW(store.checkIntegrity());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    ASSERT_GT(file.size(), 8 * pageSize);
    // The integer division lands on a page boundary: a file of 41 pages gives 41 / 2 = 20, offset
    // 81920. The first page holds the header and stays intact, which is why the store still opens.
    ASSERT_TRUE(file.seek((file.size() / pageSize / 2) * pageSize));
    file.write(QByteArray(pageSize, '\x5a'));
    // Closing writes the buffered bytes out before SQLite reads the file again.
    file.close();

    BoxStore store(dir.path());
    EXPECT_THROW(store.checkIntegrity(), DatabaseDamagedError);
}

// A large value replaced or removed leaves its pages free in the file and the log at the size of
// the write; releasing gives both back, on a new file and on one made before incremental vacuum
// was set up (rebuilt once), and the files stay the user's own.
TEST_F(BoxStoreTest, ReleasingFreeSpaceShrinksTheFileAndEmptiesTheLog)
{
    const auto size = [](const QString& file) { return QFileInfo(file).size(); };
    const auto mode = [](const QString& file) {
        // Masks off the file type and keeps the permission bits. A file that cannot be examined
        // gives -1, so a missing one fails the comparison with 0600.
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    for (const bool older : {false, true}) {
        QTemporaryDir folder;
        const QString path = BoxStore::databasePathIn(folder.path());
        // Stands for a file made without the store. SQLite fixes the vacuum mode once a table
        // exists, and changing from none to incremental then takes a full rebuild, so the table
        // matters here and not its content.
        if (older) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            ASSERT_EQ(
                sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t (x)", nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        BoxStore store(folder.path());
        Box box = store.box(u"channels_cache"_qs);
        box.putRaw(u"kept"_qs, "[1]");
        const QByteArray large(8 * 1024 * 1024, 'x');
        // The second round shows that releasing still works after the file has been shrunk or
        // rebuilt once.
        for (int round = 0; round < 2; ++round) {
            box.putRaw(u"large"_qs, large);
            box.remove(u"large"_qs);
            // The freed space may sit in the database or in its log, so the two sizes are added.
            EXPECT_GT(size(path) + size(path + u"-wal"_qs), large.size()) << older;
            store.releaseFreeSpace();
            // One eighth of 8 MiB: less than 1 MiB may remain.
            EXPECT_LT(size(path), large.size() / 8) << older << round;
            EXPECT_EQ(size(path + u"-wal"_qs), 0) << older << round;
            EXPECT_EQ(box.getRaw(u"kept"_qs), QByteArray("[1]"));
        }
        // Checked while the store is still open, because SQLite normally deletes the log and
        // shared-memory files when the last connection closes.
        for (const QString& file : {path, path + u"-wal"_qs, path + u"-shm"_qs})
            EXPECT_EQ(mode(file), 0600) << file.toStdString();
    }
}

TEST_F(BoxStoreTest, DamagedDatabaseIsSetAsideWithItsLogsUnderDatedNames)
{
    const QString path = BoxStore::databasePathIn(dir.path());
    const QStringList suffixes = {u""_qs, u"-shm"_qs, u"-wal"_qs};
    QStringList kept;
    for (int round = 0; round < 2; ++round) {
        for (const QString& suffix : suffixes) {
            QFile file(path + suffix);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Round and suffix together, such as "1-wal", make the contents unique, so a mixed-up
            // or overwritten copy would show when read back.
            file.write(QByteArray::number(round) + suffix.toLatin1());
        }
        // Returns the new path of the main file; its companions are found by adding the same
        // suffixes to that path.
        kept << BoxStore::setAsideDamaged(dir.path());
        for (const QString& suffix : suffixes) {
            EXPECT_FALSE(QFile::exists(path + suffix));
            QFile copy(kept.last() + suffix);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << (kept.last() + suffix).toStdString();
            EXPECT_EQ(copy.readAll(), QByteArray::number(round) + suffix.toLatin1());
        }
    }
    // Two damaged starts within the same second keep both copies.
    EXPECT_NE(kept[0], kept[1]);
    // The digits are a day and a time down to the second; the optional last number keeps apart
    // names that would otherwise be equal.
    const QRegularExpression dated(u"/zuvelo\\.sqlite3\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"_qs);
    for (const QString& copy : kept)
        EXPECT_TRUE(dated.match(copy).hasMatch()) << copy.toStdString();
}

}  // namespace
