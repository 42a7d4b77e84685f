# The channel repository.
list(APPEND ZUVELO_DATA_SOURCES
  repositories/channel_repository_impl.cpp)
# The user's hosted favourites and watch history, and the guest catalogue.
list(APPEND ZUVELO_DATA_SOURCES
  repositories/supabase_content_repository.cpp)
