# Touch browse benchmarks: the movies tab's filter and sort pass over a whole catalogue.
list(APPEND ZUVELO_BENCH_SOURCES movies_tab_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_screens_browse)
