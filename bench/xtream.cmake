# Xtream ingestion benchmarks: list decoding and the per-user content cache.
list(APPEND ZUVELO_BENCH_SOURCES xtream_decode_bench.cpp xtream_memory_bench.cpp content_cache_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_devstack_iptv simdjson::simdjson)
