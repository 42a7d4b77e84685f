#pragma once

#include "domain/entities/season.h"

#include <QJsonObject>

namespace zuvelo {

// Maps a season row (with its episode rows) of the hosted series hierarchy to a Season; throws
// JsonReadError when "season_number" is missing or a key holds another JSON type.
class SeasonModel {
public:
    static Season fromJson(const QJsonObject& row);
};

}  // namespace zuvelo
