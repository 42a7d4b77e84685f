# The user's catalogue in the hosted database.
list(APPEND ZUVELO_DATA_SOURCES
  services/hosted/content_health_check_service.cpp
  services/hosted/content_sync_service.cpp
  services/hosted/hosted_catalogue.h
  services/hosted/premium_content_service.cpp
  services/hosted/series_importer_service.cpp
  services/hosted/series_table_writer.cpp
  services/hosted/xtream_series_importer_service.cpp)
