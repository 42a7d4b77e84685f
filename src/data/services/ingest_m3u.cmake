# M3U ingestion: the chunked parser and its worker.
list(APPEND ZUVELO_DATA_SOURCES)
