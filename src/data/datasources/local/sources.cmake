list(APPEND ZUVELO_DATA_SOURCES
  datasources/local/local_storage.cpp
  datasources/local/playlist_url_tracker.cpp
  datasources/local/last_account_row.cpp
  datasources/local/catalogue_cache_keys.cpp
  datasources/local/download_progress.cpp
  datasources/local/cache_metadata.cpp
  datasources/local/channel_cache_codec.cpp
  datasources/local/series_cache_codec.cpp
  datasources/local/local_cache_service.cpp)
