#pragma once

#include "domain/entities/series.h"

#include <QByteArray>
#include <QList>

namespace zuvelo {

// The stored form of a user's series: a JSON array of the series in their camelCase form
// (Series::toJson), seasons and episodes inside. A playlist's series carry every episode, tens of
// megabytes of text for a large one, so both ways go without a JSON document of the whole: the
// text is written straight, and read in pieces on several threads.
QByteArray encodeSeriesCache(const QList<Series>& series);

// Throws JsonReadError when the text is not valid JSON, not an array, or a series in it lacks a
// required key or holds a value of another type, as Series::fromJson would.
QList<Series> decodeSeriesCache(const QByteArray& text);

}  // namespace zuvelo
