# Xtream ingestion benchmarks.
