#pragma once

#include <QString>
#include <QStringView>

namespace zuvelo {

// The key of a series title: lower-cased, everything but a-z, 0-9 and white space removed, each
// run of white space turned into one "_". It names a user's series row and the shared TMDB
// metadata, so other clients must derive the same key from the same title.
QString seriesKey(QStringView title);

// White space as the common regular-expression class \s knows it (Unicode spaces and line
// breaks included), which the series rules use throughout.
bool isPatternSpace(char16_t c);

}  // namespace zuvelo
