# M3U ingestion benchmarks.
