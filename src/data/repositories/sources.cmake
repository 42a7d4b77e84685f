# The channel repository.
list(APPEND ZUVELO_DATA_SOURCES
  repositories/channel_repository_impl.cpp)
