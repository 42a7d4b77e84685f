#include "core/utils/tmdb_image.h"

#include "core/config/service_addresses.h"

namespace zuvelo {

QString tmdbImageAddress(QLatin1StringView size, const QString& path)
{
    return ServiceAddresses::current().tmdbImageBase + size + path;
}

std::optional<QString> tmdbRowImageUrl(const std::optional<QString>& path, QLatin1StringView size)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    if (path->startsWith(QLatin1StringView("http")))
        return path;
    return tmdbImageAddress(size, *path);
}

}  // namespace zuvelo
