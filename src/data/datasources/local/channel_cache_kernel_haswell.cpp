// The pieces' reader on simdjson's haswell kernel (AVX2), taken only where the processor has it.
#define SIMDJSON_BUILTIN_IMPLEMENTATION haswell
#define ZUVELO_PIECE_KERNEL_TARGET "avx2,bmi,pclmul,lzcnt"
#define ZUVELO_PIECE_KERNEL_FACTORY makeHaswellCachePieceDecoder
#include "data/datasources/local/channel_cache_piece_kernel.inc"
