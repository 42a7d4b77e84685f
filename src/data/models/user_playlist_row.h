#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"

#include <QJsonObject>
#include <QString>

namespace zuvelo {

// The rows of the hosted "user_playlists" table, one per live channel or movie of a user.

// The row a live channel is uploaded as; every row carries the user's hosted id.
QJsonObject userPlaylistLiveRow(const Channel& item, const QString& userId);
// The row a movie is uploaded as: the live row with the movie's category, type and details.
QJsonObject userPlaylistMovieRow(const Channel& item, const QString& userId);
// One row of the live or movie read as a hosted item of that type, with every column the upload
// writes; its country follows its category.
Channel channelFromUserPlaylistRow(const QJsonObject& row, ContentType type);
// One element of the service's catalogue ("/premium/channels"): its type from "content_type",
// else from its stream address. Raises std::runtime_error when a value has the wrong kind.
Channel channelFromCatalogueElement(const QJsonObject& element);

}  // namespace zuvelo
