#pragma once

#include <QString>

namespace zuvelo {

// The name a genre filter shows for a provider's group: the group without a leading kind of
// catalogue ("Movies | Horror" gives "Horror", "VOD - Action" gives "Action"); any other group as
// it is.
QString genreLabel(const QString& group);

}  // namespace zuvelo
