#include "platform/storage/owner_only.h"

#include <QDir>
#include <QFile>

namespace zuvelo {

namespace {

constexpr auto kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

bool makeOwnerOnlyFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, kOwnerReadWrite | QFileDevice::ExeOwner);
}

bool restrictToOwner(const QString& file)
{
    if (!QFile::exists(file))
        return true;
    return QFile::setPermissions(file, kOwnerReadWrite);
}

bool createOwnerOnlyFile(const QString& file)
{
    if (QFile::exists(file))
        return restrictToOwner(file);
    QFile created(file);
    // Created with the mode at once (no window in which it is readable by others), whatever the umask.
    return created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerReadWrite) || restrictToOwner(file);
}

}  // namespace zuvelo
