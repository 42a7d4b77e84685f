# Xtream Codes ingestion: the API client, list decoding, the progressive download.
list(APPEND ZUVELO_DATA_SOURCES
  services/xtream/cancellation_token.h
  services/xtream/catalogue_downloader.cpp
  services/xtream/playlist_download_service.cpp
  services/xtream/xtream_api_service.cpp
  services/xtream/xtream_file_summary.cpp
  services/xtream/xtream_json_repair.cpp
  services/xtream/xtream_list_decoder.cpp)
