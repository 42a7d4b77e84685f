/*
 * Prefixes a relative path with the compile-time source root and a slash.
 */
#include "support/source_dir.h"

namespace zuvelo::test {

QString sourcePath(const QString& relative)
{
    return QStringLiteral(ZUVELO_SOURCE_DIR "/") + relative;
}

}  // namespace zuvelo::test
