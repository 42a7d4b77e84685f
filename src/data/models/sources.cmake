list(APPEND ZUVELO_DATA_SOURCES
  models/channel_model.cpp
  models/episode_model.cpp
  models/playlist_model.cpp
  models/season_model.cpp
  models/series_model.cpp
  models/watch_history_model.cpp)
