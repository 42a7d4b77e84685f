# Catalogue state benchmarks: the cache-only start and the browse queries at catalogue scale.
list(APPEND ZUVELO_BENCH_SOURCES state_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_state)
