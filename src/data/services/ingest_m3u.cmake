# M3U ingestion: the chunked parser and its worker, the fetching parser, the sample streams.
list(APPEND ZUVELO_DATA_SOURCES
  services/chunked_m3u_parser_service.cpp
  services/m3u_entry_parser.cpp
  services/m3u_file_summary.cpp
  services/m3u_line_reader.cpp
  services/m3u_lines.cpp
  services/m3u_parse_worker.cpp
  services/m3u_parser_service.cpp
  services/m3u_text.cpp
  services/md5_lanes.cpp
  services/streamed_download.cpp
  services/test_streams.cpp)
