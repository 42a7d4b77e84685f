# Pieces the ingestion roads and the local cache share: worker tasks, pieces of a
# JSON array, content counts.
list(APPEND ZUVELO_DATA_SOURCES
  services/common/content_counts.h
  services/common/json_array_pieces.h
  services/common/worker_task.h)
