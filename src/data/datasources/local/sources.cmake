list(APPEND ZUVELO_DATA_SOURCES
  datasources/local/local_storage.cpp
  datasources/local/playlist_url_tracker.cpp
  datasources/local/last_account_row.cpp
  datasources/local/catalogue_cache_keys.cpp
  datasources/local/download_progress.cpp
  datasources/local/cache_metadata.cpp
  datasources/local/channel_cache_codec.cpp
  datasources/local/channel_cache_kernel_portable.cpp
  datasources/local/series_cache_codec.cpp
  datasources/local/local_cache_service.cpp)
# The cached pieces' reader once more for each x86-64 SIMD kernel, picked at run time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND ZUVELO_DATA_SOURCES
    datasources/local/channel_cache_kernel_haswell.cpp
    datasources/local/channel_cache_kernel_icelake.cpp)
  set_source_files_properties(datasources/local/channel_cache_codec.cpp PROPERTIES
    COMPILE_DEFINITIONS ZUVELO_X86_PIECE_KERNELS)
endif()
