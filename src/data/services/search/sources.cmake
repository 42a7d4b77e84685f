# Search in the user's hosted catalogue.
list(APPEND ZUVELO_DATA_SOURCES
  services/search/optimized_search_service.cpp)
