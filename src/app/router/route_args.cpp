/*
 * Checks and unpacks the extra argument of the player and category routes. Both parsers accept a
 * bare value or a map and throw RouteError with one fixed text per route when a type is wrong.
 * Optional map entries go through optionalValue, which tells an absent entry from one of the wrong
 * type; stored then copies the checked value out.
 */
#include "app/router/route_args.h"

namespace zuvelo {
namespace {

// Series and Episode have no default value, which QVariant::value needs; the type is checked
// before this is called.
template <typename T> T stored(const QVariant& value)
{
    // The cast checks nothing: T must be the exact type held.
    return *static_cast<const T*>(value.constData());
}

template <typename T>
std::optional<T> optionalValue(const QVariantMap& map, const char* key, const char* contractError)
{
    const QVariant value = map.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // The type must match exactly, so a number for "guestMode" throws instead of being converted.
    if (value.metaType() != QMetaType::fromType<T>())
        throw RouteError(contractError);
    return stored<T>(value);
}

// The text form of a "type" value: a text, or a PlaybackType whose text form names the kind.
QString typeText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<PlaybackType>())
        return QStringLiteral("PlaybackType.") + playbackTypeName(value.value<PlaybackType>());
    return value.toString();
}

}  // namespace

PlayerRequest playerRouteArgs(const QVariant& extra)
{
    static constexpr auto kError = "Invalid player route parameters";
    PlayerRequest args;
    if (extra.metaType() == QMetaType::fromType<Channel>()) {
        const auto channel = extra.value<Channel>();
        args.channel = channel;
        const auto type = channel.contentType();
        // A channel without a content type plays as a movie, and a series channel as an episode.
        args.playbackType = !type                          ? PlaybackType::movie
                            : *type == ContentType::live   ? PlaybackType::live
                            : *type == ContentType::series ? PlaybackType::episode
                                                           : PlaybackType::movie;
        return args;
    }
    if (extra.metaType() != QMetaType::fromType<QVariantMap>())
        throw RouteError(kError);

    const QVariantMap map = extra.toMap();
    const QVariant type = map.value(QStringLiteral("type"));
    if (type.isValid() && !type.isNull()) {
        // Lower case and contains let "Movie" and "PlaybackType.movie" both select movie; a text
        // with neither word, such as "live", keeps PlayerRequest's default.
        const QString text = typeText(type).toLower();
        if (text.contains(QLatin1StringView("movie")))
            args.playbackType = PlaybackType::movie;
        else if (text.contains(QLatin1StringView("episode")))
            args.playbackType = PlaybackType::episode;
    }
    args.channel = optionalValue<Channel>(map, "channel", kError);
    args.episode = optionalValue<Episode>(map, "episode", kError);
    args.series = optionalValue<Series>(map, "series", kError);
    args.guestMode = optionalValue<bool>(map, "guestMode", kError).value_or(false);
    const QVariant start = map.value(QStringLiteral("startPosition"));
    if (start.isValid() && !start.isNull()) {
        bool ok = false;
        const qlonglong seconds = start.toLongLong(&ok);
        // toLongLong also accepts the text "90" and a bool, so those types are refused by name.
        if (!ok || start.typeId() == QMetaType::QString || start.typeId() == QMetaType::Bool)
            throw RouteError(kError);
        args.startPosition = int(seconds);
    }
    return args;
}

CategoryRouteArgs categoryRouteArgs(const QVariant& extra)
{
    static constexpr auto kError = "Invalid category route parameters";
    if (extra.typeId() == QMetaType::QString)
        return {extra.toString(), std::nullopt, std::nullopt};
    if (extra.metaType() != QMetaType::fromType<QVariantMap>())
        throw RouteError(kError);
    const QVariantMap map = extra.toMap();
    const auto name = optionalValue<QString>(map, "categoryName", kError);
    // A missing or null name is the one absence that throws; the other two keys may be left out.
    if (!name)
        throw RouteError(kError);
    return {*name, optionalValue<QString>(map, "countryCode", kError),
            optionalValue<QString>(map, "contentType", kError)};
}

}  // namespace zuvelo
