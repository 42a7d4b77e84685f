# Xtream Codes ingestion: API client, progressive download.
list(APPEND ZUVELO_DATA_SOURCES)
