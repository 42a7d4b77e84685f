# Accounts and sessions: the activity tracker, the device list and feedback.
list(APPEND ZUVELO_DATA_SOURCES
  services/accounts/activity_tracker_service.cpp
  services/accounts/device_info.cpp
  services/accounts/device_management_service.cpp
  services/accounts/feedback_service.cpp)
