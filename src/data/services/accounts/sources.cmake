# Accounts and sessions: the activity tracker.
list(APPEND ZUVELO_DATA_SOURCES
  services/accounts/activity_tracker_service.cpp)
