# The simple M3U reader.
list(APPEND ZUVELO_DATA_SOURCES
  datasources/remote/m3u_parser_service.cpp)
