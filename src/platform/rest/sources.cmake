# The client of the service's REST API.
list(APPEND ZUVELO_PLATFORM_SOURCES
  rest/rest_api_client.cpp)
