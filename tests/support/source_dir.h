#pragma once

#include <QString>

namespace zuvelo::test {

// A path inside the source tree (relative, without a leading "/"). The tree's place is compiled
// into one small file only, so every other test file is the same in every clone.
QString sourcePath(const QString& relative);

}  // namespace zuvelo::test
