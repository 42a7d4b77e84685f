#pragma once

#include <QString>

#include <optional>

namespace zuvelo {

// The address of an image by its TMDB path: the image service's base address (ServiceAddresses)
// followed by a size segment such as "/t/p/w500" and the path. Providers give some images as
// full addresses ("http://..." or "https://..."): those are used as they are.
QString tmdbImageAddress(QLatin1StringView size, const QString& path);

// The address of an image referenced by a hosted catalogue row: none for none or the empty text,
// otherwise as tmdbImageAddress with the size ("/t/p/w500" by default).
std::optional<QString> tmdbRowImageUrl(const std::optional<QString>& path,
                                       QLatin1StringView size = QLatin1StringView("/t/p/w500"));

}  // namespace zuvelo
