# Build-time settings. Defaults point at the local development stack (devstack/) on 127.0.0.1;
# a production build sets them with -D options.
set(ZUVELO_API_BASE_URL "http://127.0.0.1:54321/api" CACHE STRING "Service REST API base URL (path ends in /api)")
set(ZUVELO_BACKEND_URL "http://127.0.0.1:54321" CACHE STRING "Hosted backend URL")
set(ZUVELO_BACKEND_ANON_KEY "" CACHE STRING "Hosted backend anonymous client key (empty: read from the devstack settings at run time)")
set(ZUVELO_TMDB_IMAGE_BASE "http://127.0.0.1:54321/tmdb" CACHE STRING "TMDB image service base address")
set(ZUVELO_IP_ECHO_URL "http://127.0.0.1:54321/ip/echo" CACHE STRING "IP echo service")
set(ZUVELO_IP_GEO_URL "http://127.0.0.1:54321/ip/geo" CACHE STRING "IP geolocation service")
set(ZUVELO_SHARE_LINK "http://127.0.0.1:54321/app" CACHE STRING "Link shared with other people")
set(ZUVELO_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Application version")

configure_file(${PROJECT_SOURCE_DIR}/src/core/config/build_settings.h.in
               ${PROJECT_BINARY_DIR}/generated/core/config/build_settings.h @ONLY)
