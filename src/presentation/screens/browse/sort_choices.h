#pragma once

#include <QVariantList>
#include <QVariantMap>

namespace zuvelo {

// The entries of the movies and series sort dialogs, whose orders share their values (none 0,
// alphabetical 1, year 2, rating 3): {option, title key, subtitle key, icon, enabled}, with an
// option -1 for the divider after the first. Only the rating entry differs between the two.
inline QVariantList sortDialogChoices(const char* ratingSubtitle, bool ratingEnabled)
{
    const auto entry = [](int option, const char* title, const char* subtitle, const char* icon,
                          bool enabled) {
        return QVariantMap{{"option", option},
                           {"title", QString::fromLatin1(title)},
                           {"subtitle", QString::fromLatin1(subtitle)},
                           {"icon", QString::fromLatin1(icon)},
                           {"enabled", enabled}};
    };
    return {entry(0, "browse.sort_default", "", "close", true), QVariantMap{{"option", -1}},
            entry(1, "browse.sort_az", "", "az", true),
            entry(2, "browse.sort_year", "browse.newest_first", "calendar", true),
            entry(3, "browse.sort_rating", ratingSubtitle, "star", ratingEnabled)};
}

}  // namespace zuvelo
