#pragma once

#include "presentation/player/player_request.h"

#include <QVariant>

#include <optional>
#include <stdexcept>

namespace zuvelo {

// A navigation whose extra argument breaks its route's contract. An error of the navigating
// code: no route substitutes a default for a required value.
class RouteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// A Channel record, or a map with "type", "channel", "episode", "series", "guestMode" and
// "startPosition"; anything else raises "Invalid player route parameters".
PlayerRequest playerRouteArgs(const QVariant& extra);

struct CategoryRouteArgs {
    QString categoryName;
    std::optional<QString> countryCode;
    std::optional<QString> contentType;
};

// A text (the category name) or a map with "categoryName" (required), "countryCode" and
// "contentType"; anything else raises "Invalid category route parameters".
CategoryRouteArgs categoryRouteArgs(const QVariant& extra);

}  // namespace zuvelo
