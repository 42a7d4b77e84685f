# Where JSON mappings live:
# - A record's own JSON form, the fromJson/toJson named on the record itself (Series, Season,
#   Episode, UserAccount, UserCredentials, XtreamCodes, UserPreferences, CacheMetadata,
#   DownloadProgress), stays with the record.
# - Every other form a shared record is stored or exchanged in (hosted table rows, snake_case
#   cache and box objects, M3U entries, the player's saved item) is mapped here: a *Model
#   subclass where the form has a name, free functions named after the form otherwise. Services,
#   repositories and state models call these and read no columns themselves.
# - Replies of a remote protocol (Xtream Codes lists) are decoded by the service that speaks it,
#   and the bulk codec of the per-user item cache sits with that cache; both follow ChannelModel.
list(APPEND ZUVELO_DATA_SOURCES
  models/channel_model.cpp
  models/episode_model.cpp
  models/playlist_model.cpp
  models/saved_player_item.cpp
  models/season_model.cpp
  models/series_model.cpp
  models/user_playlist_row.cpp
  models/watch_history_model.cpp)
