# TV screen benchmarks: the search's scoring of a whole catalogue.
list(APPEND ZUVELO_BENCH_SOURCES search_scorer_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_screens_tv)
