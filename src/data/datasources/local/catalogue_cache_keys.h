#pragma once

#include "domain/entities/user_credentials.h"

#include <QString>

#include <optional>

namespace zuvelo {

// How a user's loaded catalogue is named in the caches, and which addresses are parsed rather
// than downloaded through a player API.

// Lower-case hexadecimal of the app's stable string hash; empty for an empty URL. The disk cache
// records it, so a cache of another playlist is told apart without keeping the address.
QString playlistUrlHash(const QString& playlistUrl);

// The identity of an account's playlist as the caches record it: playlistUrlHash of its playlist
// address, which decides what is loaded; without one, a SHA-256 (lower-case hexadecimal) of its
// Xtream Codes server, user name and password, so a change of any of them is told apart while
// the password is kept in no readable form. Empty when the credentials name neither.
QString playlistIdentityHash(const UserCredentials& credentials);

// The in-process memory cache entry of a user's loaded items: "channels_" followed by the id.
QString catalogueMemoryKey(const QString& userId);

// A playlist file ("/lists/all.m3u") rather than a panel's export: its path segments are no
// account, so it is parsed instead of asked through a player API. An address that names a
// username and a password in its query is a panel's export whatever its path.
bool isPlainPlaylistFile(const QString& playlistUrl);

// The Xtream Codes panel an account's catalogue downloads from: the playlist address's panel
// unless that address is a plain playlist file, or the stored codes when there is no address.
// None means the catalogue is parsed from the M3U playlist instead (or there is nothing to load).
std::optional<XtreamCodes> xtreamDownloadCodes(const UserCredentials& credentials);

}  // namespace zuvelo
