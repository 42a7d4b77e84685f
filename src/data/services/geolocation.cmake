# Country detection.
list(APPEND ZUVELO_DATA_SOURCES
  services/geolocation_service.cpp)
