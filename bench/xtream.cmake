# Xtream ingestion benchmarks: list decoding and the per-user content cache.
list(APPEND ZUVELO_BENCH_SOURCES xtream_decode_bench.cpp xtream_memory_bench.cpp content_cache_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_devstack_iptv simdjson::simdjson)
# The Xtream download road of a 200k-item account: the longest hold of the UI thread until the
# whole catalogue is shown.
list(APPEND ZUVELO_BENCH_SOURCES xtream_road_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_state)
