#include "core/utils/tmdb_image.h"

#include "core/config/service_addresses.h"

namespace zuvelo {
namespace {

bool isFullAddress(const QString& path)
{
    return path.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive);
}

}  // namespace

QString tmdbImageAddress(QLatin1StringView size, const QString& path)
{
    if (isFullAddress(path))
        return path;
    // No separator is added, so size and path must bring their own slashes.
    return ServiceAddresses::current().tmdbImageBase + size + path;
}

std::optional<QString> tmdbRowImageUrl(const std::optional<QString>& path, QLatin1StringView size)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    return tmdbImageAddress(size, *path);
}

}  // namespace zuvelo
