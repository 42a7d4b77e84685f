# Xtream Codes ingestion: API client, progressive download.
list(APPEND ZUVELO_DATA_SOURCES
  services/cancellation_token.h
  services/xtream_list_decoder.cpp
  services/xtream_api_service.cpp
  services/playlist_download_service.cpp
  services/catalogue_downloader.cpp
  services/xtream_file_summary.cpp)
