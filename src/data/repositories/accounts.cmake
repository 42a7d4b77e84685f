# Accounts and sessions: the account repository.
list(APPEND ZUVELO_DATA_SOURCES
  repositories/supabase_auth_repository.cpp)
