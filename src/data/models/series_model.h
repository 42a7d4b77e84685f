#pragma once

#include "domain/entities/series.h"

#include <QJsonObject>

namespace zuvelo {

// Maps a series row (with its season and episode rows) of the hosted catalogue to a Series;
// throws JsonReadError when a nested row cannot be read or a key holds another JSON type.
class SeriesModel {
public:
    static Series fromJson(const QJsonObject& row);
};

}  // namespace zuvelo
