# Country detection.
list(APPEND ZUVELO_DATA_SOURCES
  services/geolocation/geolocation_service.cpp)
