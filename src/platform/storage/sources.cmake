# Key-value boxes, the typed preferences store, the secret store and value encryption.
list(APPEND ZUVELO_PLATFORM_SOURCES
  storage/box.cpp
  storage/box_store.cpp
  storage/file_secret_store.cpp
  storage/keychain_secret_store.cpp
  storage/owner_only.cpp
  storage/preferences_store.cpp
  storage/secret_store.cpp
  storage/sqlite_connection.cpp
  storage/value_cipher.cpp)
