# Key-value boxes, the typed preferences store, the secret store and value encryption.
list(APPEND ZUVELO_PLATFORM_SOURCES
  storage/secret_store.cpp)
