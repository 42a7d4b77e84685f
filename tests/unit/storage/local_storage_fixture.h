/*
 * Gives each test a LocalStorage opened in its own temporary folder, and a way to plant rows
 * behind its back. writeRaw() opens a second SQLite connection to the file the storage uses, so a
 * test can store values the storage itself would not write and then read them through it.
 */
#pragma once

#include "data/datasources/local/local_storage.h"
#include "platform/storage/box_store.h"
#include "platform/storage/secret_store.h"

#include "support/task_outcome.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

// An opened LocalStorage in a fresh folder, with its key in memory.
class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const auto opened = outcomeOf(storage.init(dir.path()));
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    }

    QString databasePath() const
    {
        return QDir(dir.path()).filePath(QString::fromLatin1(zuvelo::BoxStore::kFileName));
    }

    // Writes a row straight into a box's table, past every check of ours.
    void writeRaw(const char* table, const QString& key, const QByteArray& value) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // SQLite cannot bind a table name, so it is joined into the text; key and value are bound
        // and may hold any characters.
        const QByteArray sql =
            QByteArray("INSERT OR REPLACE INTO ") + table + " (key, value) VALUES (?1, ?2)";
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
        const QByteArray utf8Key = key.toUtf8();
        // Lengths are in UTF-8 bytes, not characters, and SQLITE_TRANSIENT makes SQLite take its
        // own copy.
        sqlite3_bind_text(stmt, 1, utf8Key.constData(), int(utf8Key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // Declared first so the folder outlives the storage in it.
    QTemporaryDir dir;
    zuvelo::MemorySecretStore secrets;
    zuvelo::LocalStorage storage{secrets};
};
