list(APPEND ZUVELO_DATA_SOURCES
  models/placeholder.cpp)
