#pragma once

#include <QString>
#include <QStringView>

namespace zuvelo {

// The key of a series title: lower-cased, everything but a-z, 0-9 and white space removed, each
// run of white space turned into one "_". It names a user's series row and the shared TMDB
// metadata, so other clients must derive the same key from the same title.
QString seriesKey(QStringView title);

// One episode's identity on every road (an Xtream panel, a playlist, the hosted copy): its
// series' key with its season and episode numbers, so history and resume points made on one
// road serve the other, and "S01E02" of two series never meet. The title is trimmed first; one
// that keeps nothing in
// the key (a title in a non-Latin script) stands for itself, lower-cased.
QString episodeIdentity(QStringView seriesTitle, int seasonNumber, int episodeNumber);

// White space as the common regular-expression class \s knows it (Unicode spaces and line
// breaks included), which the series rules use throughout.
bool isPatternSpace(char16_t c);

}  // namespace zuvelo
