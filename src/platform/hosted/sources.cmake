# The hosted backend client: authentication, tables, remote procedures.
list(APPEND ZUVELO_PLATFORM_SOURCES
  hosted/hosted_error.cpp
  hosted/hosted_session.cpp
  hosted/hosted_http.cpp
  hosted/hosted_auth.cpp
  hosted/hosted_query.cpp
  hosted/hosted_backend_client.cpp)
