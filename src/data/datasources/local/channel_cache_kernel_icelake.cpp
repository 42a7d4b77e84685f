// The pieces' reader on simdjson's icelake kernel (AVX-512), taken only where the processor has it.
#define SIMDJSON_BUILTIN_IMPLEMENTATION icelake
#define ZUVELO_PIECE_KERNEL_TARGET                                                                           \
    "avx512f,avx512dq,avx512cd,avx512bw,avx512vbmi,avx512vbmi2,avx512vl,avx2,bmi,pclmul,lzcnt"
#define ZUVELO_PIECE_KERNEL_FACTORY makeIcelakeCachePieceDecoder
#include "data/datasources/local/channel_cache_piece_kernel.inc"
