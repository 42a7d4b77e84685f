# M3U ingestion benchmarks: parse speed against a line scan, and over loopback against the IPTV
# provider stand-in, the first batch of a throttled 1M-entry playlist and the peak memory of
# loading one; and grouping the series of a parsed playlist against a pass reading its names.
find_package(Qt6 6.4 REQUIRED COMPONENTS HttpServer)
list(APPEND ZUVELO_BENCH_SOURCES m3u_parse_bench.cpp m3u_load_bench.cpp series_grouping_bench.cpp)
list(APPEND ZUVELO_BENCH_LIBS zuvelo_devstack_iptv Qt6::HttpServer)
# Background series caching of a 2,000-series account: the longest stall of the UI thread.
list(APPEND ZUVELO_BENCH_SOURCES series_caching_bench.cpp)
