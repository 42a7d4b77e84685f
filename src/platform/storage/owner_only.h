#pragma once

#include <QString>

namespace zuvelo {

// The data folder holds stream addresses with panel credentials in their paths: it is 0700 and
// every file in it 0600, so no other user of the machine can list or read it. These also tighten
// what an older version (or a wide umask) left behind.

// Creates folder (and its parents) when missing and makes the folder itself owner-only. False
// when it cannot be created or restricted.
bool makeOwnerOnlyFolder(const QString& folder);

// Makes an existing file owner-only (read and write). True when the file is absent.
bool restrictToOwner(const QString& file);

// Creates file empty and owner-only when missing, so that whatever opens it next (SQLite copies
// the main database file's mode to its -wal and -shm files) starts from that mode; restricts it
// when present.
bool createOwnerOnlyFile(const QString& file);

}  // namespace zuvelo
