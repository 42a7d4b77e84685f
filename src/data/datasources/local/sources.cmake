list(APPEND ZUVELO_DATA_SOURCES
  datasources/local/local_storage.cpp
  datasources/local/playlist_url_tracker.cpp)
