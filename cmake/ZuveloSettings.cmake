# Build-time settings. Defaults point at the local development stack (devstack/) on 127.0.0.1;
# a production build sets them with -D options.
set(ZUVELO_API_BASE_URL "http://127.0.0.1:54321/api" CACHE STRING "Service REST API base URL (path ends in /api)")
set(ZUVELO_BACKEND_URL "http://127.0.0.1:54321" CACHE STRING "Hosted backend URL")
set(ZUVELO_BACKEND_ANON_KEY "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ6dXZlbG8tZGV2c3RhY2siLCJyb2xlIjoiYW5vbiIsImlhdCI6MTc2NTQ5NzYwMCwiZXhwIjo0MTAyNDQ0ODAwfQ.1x04ZDYFBUHHneQoq4N3xPH70ykft6-UGqKgXgR376c" CACHE STRING "Hosted backend anonymous client key (default: the development stack's ANON_KEY from devstack/settings.env)")
set(ZUVELO_TMDB_IMAGE_BASE "http://127.0.0.1:54321/tmdb" CACHE STRING "TMDB image service base address")
set(ZUVELO_IP_ECHO_URL "http://127.0.0.1:54321/ip/echo" CACHE STRING "IP echo service")
set(ZUVELO_IP_GEO_URL "http://127.0.0.1:54321/ip/geo" CACHE STRING "IP geolocation service")
set(ZUVELO_SHARE_LINK "http://127.0.0.1:54321/app" CACHE STRING "Link shared with other people")
set(ZUVELO_TELEGRAM_HOST "t.me" CACHE STRING "Host of the Telegram links the service hands out (opened only over https)")
set(ZUVELO_TELEGRAM_BOT "ZuveloBot" CACHE STRING "The service's Telegram bot, linked as https://<telegram host>/<bot>")
set(ZUVELO_MAKER_HANDLE "zuvelo_app" CACHE STRING "The maker's handle on Telegram and X, shown on the contact page")
set(ZUVELO_TELEGRAM_CHANNEL_APP_LINK "tg://resolve?domain=zuvelo_app" CACHE STRING "The maker's Telegram channel in the Telegram app")
set(ZUVELO_TELEGRAM_CHANNEL_WEB_LINK "https://t.me/zuvelo_app" CACHE STRING "The maker's Telegram channel on the web")
set(ZUVELO_X_APP_LINK "twitter://user?screen_name=zuvelo_app" CACHE STRING "The maker's X account in the X app")
set(ZUVELO_X_WEB_LINK "https://x.com/zuvelo_app" CACHE STRING "The maker's X account on the web")
set(ZUVELO_CONNECTIVITY_PROBES "http://127.0.0.1:54321/,http://127.0.0.1:54322/,http://127.0.0.1:54321/health"
    CACHE STRING "Addresses the reachability probe asks with HEAD, in order (comma-separated)")
set(ZUVELO_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Application version")
set(ZUVELO_RELEASE_DATE "2026-12-14" CACHE STRING "Release date of that version (YYYY-MM-DD), for the AppStream metainfo")
set(ZUVELO_BUILD_NUMBER "1" CACHE STRING "Application build number (decimal), compared with app_versions rows")
string(TOLOWER "${CMAKE_SYSTEM_NAME}" zuvelo_default_platform)
set(ZUVELO_VERSION_PLATFORM "${zuvelo_default_platform}" CACHE STRING "Platform whose app_versions rows this build reads")
set(ZUVELO_STORE_LISTING_URL "https://zuvelo.app/download" CACHE STRING "Where an update leads when the version row names no address")

configure_file(${PROJECT_SOURCE_DIR}/src/core/config/build_settings.h.in
               ${PROJECT_BINARY_DIR}/generated/core/config/build_settings.h @ONLY)
