# Search benchmarks: the in-memory relevance search at 40k and 400k items.
list(APPEND ZUVELO_BENCH_SOURCES search_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_devstack_iptv simdjson::simdjson)
