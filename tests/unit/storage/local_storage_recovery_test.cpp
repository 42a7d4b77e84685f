#include "local_storage_fixture.h"

#include "platform/storage/file_secret_store.h"
#include "platform/storage/value_cipher.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

using namespace zuvelo;

namespace {

const QString kPassword = u"P4ss-w0rd-zq81"_qs;
const QString kKeyName = ValueCipher::kKeyName.toString();

void run(QCoro::Task<void> task)
{
    const auto outcome = outcomeOf(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
}

template <typename T> T valueOf(QCoro::Task<T> task)
{
    auto outcome = outcomeOf(std::move(task));
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    return outcome.ok() ? std::move(*outcome.value) : T{};
}

PlaylistModel playlist()
{
    Playlist::Fields fields;
    fields.id = u"p1"_qs;
    fields.name = u"Home"_qs;
    fields.type = PlaylistType::xtreamCodes;
    fields.serverUrl = u"http://iptv.host-zq81.test:8080"_qs;
    fields.username = u"alice"_qs;
    fields.password = kPassword;
    fields.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    return PlaylistModel(fields);
}

// A store with a few hundred pages of data, closed (so its log is folded into the main file).
void fill(SecretStore& secrets, const QString& folder)
{
    LocalStorage storage(secrets);
    run(storage.init(folder));
    run(storage.updatePlaylist(playlist()));
    run(storage.saveLastPlaylistId(u"p1"_qs));
    run(storage.addFavorite(u"7"_qs));
    const QDateTime at(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 2000; ++i)
        run(storage.saveWatchHistory(WatchHistoryModel(QString::number(i), u"Item %1"_qs.arg(i),
                                                       u"http://img/%1"_qs.arg(i), u"News"_qs, at.addSecs(i),
                                                       i, 600)));
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList damagedNamesIn(const QString& folder)
{
    return QDir(folder).entryList({u"*damaged*"_qs}, QDir::Files, QDir::Name);
}

const QRegularExpression kDatedCopy(u"^zuvelo\\.sqlite3\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"_qs);

// A damaged database no longer locks the user out: it is kept under a dated name (with its log
// files), the start goes on with an empty store, and only that start reports the recovery.
TEST(LocalStorageRecovery, DamagedDatabaseIsKeptAsideAndAnEmptyStoreStarts)
{
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> damages = {
        {"random bytes",
         [](const QString& db) {
             writeFile(db, randomBytes(64 * 1024));
             writeFile(db + u"-wal"_qs, randomBytes(4096));
             writeFile(db + u"-shm"_qs, randomBytes(32 * 1024));
         }},
        {"cut in half",
         [](const QString& db) {
             QFile file(db);
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        MemorySecretStore secrets;
        fill(secrets, dir.path());
        const QString db = dir.filePath(QString::fromLatin1(BoxStore::kFileName));
        damage(db);
        const QByteArray damaged = readFile(db);

        LogCapture log;
        LocalStorage storage(secrets);
        const auto opened = outcomeOf(storage.init(dir.path()));
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        EXPECT_TRUE(storage.recoveredFromDamage());
        EXPECT_TRUE(valueOf(storage.getWatchHistory()).isEmpty());
        EXPECT_TRUE(valueOf(storage.getFavorites()).isEmpty());
        EXPECT_FALSE(storage.getLastPlaylistId().has_value());

        const QString kept = storage.damagedCopyPath();
        EXPECT_TRUE(kDatedCopy.match(QFileInfo(kept).fileName()).hasMatch()) << kept.toStdString();
        EXPECT_EQ(readFile(kept), damaged);
        // SQLite may fold in or drop the logs of the file it gave up on; whatever is left goes along.
        for (const QString& copy : damagedNamesIn(dir.path()))
            EXPECT_TRUE(copy.startsWith(QFileInfo(kept).fileName())) << copy.toStdString();
        EXPECT_TRUE(log.contains(QFileInfo(kept).fileName())) << log.all().toStdString();
        EXPECT_FALSE(log.all().contains(kPassword));

        // The fresh store works, and the next start has nothing to report.
        run(storage.addFavorite(u"9"_qs));
        LocalStorage next(secrets);
        run(next.init(dir.path()));
        EXPECT_FALSE(next.recoveredFromDamage());
        EXPECT_TRUE(next.damagedCopyPath().isEmpty());
        EXPECT_EQ(valueOf(next.getFavorites()), QStringList{u"9"_qs});
    }
}

// A key of the wrong length opens nothing encrypted under it: it is kept under a dated name, a new
// key is made, and the store it guarded is set aside like a damaged one.
TEST(LocalStorageRecovery, KeyOfTheWrongLengthIsReplacedAndItsStoreStartsEmpty)
{
    QTemporaryDir dir;
    FileSecretStore secrets(dir.filePath(u"secrets"_qs));
    fill(secrets, dir.path());
    const QByteArray shortKey = randomBytes(ValueCipher::kKeyBytes / 2);
    ASSERT_TRUE(QCoro::waitFor(secrets.write(kKeyName, shortKey)));

    LogCapture log;
    LocalStorage storage(secrets);
    const auto opened = outcomeOf(storage.init(dir.path()));
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_TRUE(storage.recoveredFromDamage());
    EXPECT_TRUE(kDatedCopy.match(QFileInfo(storage.damagedCopyPath()).fileName()).hasMatch());
    EXPECT_FALSE(valueOf(storage.getPlaylist(u"p1"_qs)).has_value());
    EXPECT_TRUE(valueOf(storage.getFavorites()).isEmpty());
    EXPECT_FALSE(log.all().contains(QString::fromLatin1(shortKey.toBase64())));

    const auto key = QCoro::waitFor(secrets.read(kKeyName));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), ValueCipher::kKeyBytes);
    const QJsonObject file = QJsonDocument::fromJson(readFile(secrets.filePath())).object();
    QStringList keptKeys;
    for (const QString& name : file.keys()) {
        if (name.startsWith(kKeyName + u".damaged-"_qs))
            keptKeys << name;
    }
    ASSERT_EQ(keptKeys.size(), 1);
    EXPECT_EQ(QCoro::waitFor(secrets.read(keptKeys.first())), shortKey);

    // The new key serves the new store.
    run(storage.updatePlaylist(playlist()));
    LocalStorage next(secrets);
    run(next.init(dir.path()));
    EXPECT_FALSE(next.recoveredFromDamage());
    const auto stored = valueOf(next.getPlaylist(u"p1"_qs));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fields().password, kPassword);
}

// A secrets file that is no longer JSON held the key of the store (and the session): it is kept
// under a dated name instead of being overwritten, the store goes aside with it, and the next
// start is clean.
TEST(LocalStorageRecovery, DamagedSecretsAreKeptAsideAndTheirStoreGoesWithThem)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"secrets"_qs);
    {
        FileSecretStore secrets(folder);
        fill(secrets, dir.path());
    }
    const QByteArray damaged = QByteArray("{\"local_value_key\": \"") + randomBytes(40).toHex();
    writeFile(FileSecretStore(folder).filePath(), damaged);

    FileSecretStore secrets(folder);  // as the next start opens it
    LocalStorage storage(secrets);
    run(storage.init(dir.path()));
    EXPECT_TRUE(storage.recoveredFromDamage());
    EXPECT_TRUE(kDatedCopy.match(QFileInfo(storage.damagedCopyPath()).fileName()).hasMatch());
    EXPECT_TRUE(valueOf(storage.getFavorites()).isEmpty());
    const QStringList kept = QDir(folder).entryList({u"secrets.json.damaged-*"_qs}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(QDir(folder).filePath(kept.first())), damaged);
    EXPECT_EQ(QFile(QDir(folder).filePath(kept.first())).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());

    run(storage.updatePlaylist(playlist()));
    FileSecretStore later(folder);
    LocalStorage next(later);
    run(next.init(dir.path()));
    EXPECT_FALSE(next.recoveredFromDamage());
    const auto stored = valueOf(next.getPlaylist(u"p1"_qs));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fields().password, kPassword);
}

// Another process holding the database is a reason to fail this start, never to discard the store.
TEST(LocalStorageRecovery, BusyDatabaseFailsTheStartButStaysInPlace)
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    fill(secrets, dir.path());
    const QString db = dir.filePath(QString::fromLatin1(BoxStore::kFileName));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "DELETE FROM box_watch_history WHERE key = '1';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LocalStorage storage(secrets);
        const auto opened = outcomeOf(storage.init(dir.path()));
        EXPECT_TRUE(opened.error.startsWith(u"CacheException: Failed to initialize local storage: "_qs))
            << opened.error.toStdString();
        EXPECT_FALSE(storage.recoveredFromDamage());
        EXPECT_TRUE(damagedNamesIn(dir.path()).isEmpty());
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    LocalStorage storage(secrets);
    run(storage.init(dir.path()));
    EXPECT_FALSE(storage.recoveredFromDamage());
    EXPECT_EQ(valueOf(storage.getFavorites()), QStringList{u"7"_qs});
    EXPECT_TRUE(damagedNamesIn(dir.path()).isEmpty());
}

}  // namespace
