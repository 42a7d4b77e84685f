// The pieces' reader on the kernel the build's own flags allow: it runs on any processor.
#define ZUVELO_PIECE_KERNEL_FACTORY makePortableCachePieceDecoder
#include "data/datasources/local/channel_cache_piece_kernel.inc"
