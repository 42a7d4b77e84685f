#pragma once

#include "core/enums/playback_type.h"
#include "domain/entities/channel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvelo {

// What the panels beneath the player list, from the catalogue and the item being played. No list
// ever holds the item being played.
namespace player_related {

inline constexpr int kRelatedLimit = 6;
inline constexpr int kCategoryLimit = 15;
inline constexpr int kRowLimit = 10;
inline constexpr int kRelatedMoviesLimit = 8;

// The group keywords of the category row, chosen by the playing channel's group.
QStringList relatedCategories(const std::optional<QString>& group);
// The category row's title as a translation key under "player.": "more_sports" and the like.
QString categorySectionTitleKey(const std::optional<QString>& group);

// Other items of exactly the same group (two missing groups are the same).
QList<Channel> relatedChannels(const QList<Channel>& catalogue, const Channel& playing);
// Items whose group holds one of the keywords.
QList<Channel> categoryChannels(const QList<Channel>& catalogue, const Channel& playing);
// Items whose group names movies, the playing movie left out.
QList<Channel> relatedMovies(const QList<Channel>& catalogue, const Channel& playing);
// The list without the playing item, at most limit long.
QList<Channel> without(const QList<Channel>& items, const QString& playingId, int limit);

// How an item opens in the player: by its own kind.
PlaybackType playbackTypeOf(const Channel& item);

}  // namespace player_related
}  // namespace zuvelo
