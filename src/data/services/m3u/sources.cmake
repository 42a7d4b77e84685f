# M3U ingestion: the chunked parser and its worker, the fetching parser, the streamed download,
# the sample streams.
list(APPEND ZUVELO_DATA_SOURCES
  services/m3u/chunked_m3u_parser_service.cpp
  services/m3u/m3u_entry_parser.cpp
  services/m3u/m3u_fetch_parser_service.cpp
  services/m3u/m3u_limits.cpp
  services/m3u/m3u_file_parse.cpp
  services/m3u/m3u_file_summary.cpp
  services/m3u/m3u_line_download.cpp
  services/m3u/m3u_line_reader.cpp
  services/m3u/m3u_lines.cpp
  services/m3u/m3u_parse_worker.cpp
  services/m3u/m3u_text.cpp
  services/m3u/md5_lanes.cpp
  services/m3u/streamed_download.cpp
  services/m3u/test_streams.cpp)
