#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zuvelo {

// The country a category name stands for ("UK: News" is GB, "Latino Deportes" MX): first a
// two-letter code in one of the usual places ("UK:", "|UK|", " UK ", a trailing " UK", the whole
// name), else the first keyword the lower-cased name contains. Keywords match inside words, so
// "Romance" gives OM ("oman"); the tables keep that, as stored rows depend on it. None for an
// empty or blank name, or when nothing matches.
std::optional<QString> inferCountryFromGroup(QStringView group);

}  // namespace zuvelo
