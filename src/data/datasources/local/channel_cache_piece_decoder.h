#pragma once

#include "domain/entities/channel.h"
#include "domain/entities/channel_arena.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <string_view>

namespace zuvelo {

// Reads the pieces of a stored item list on one thread, keeping its parser's buffers from piece
// to piece. The on-demand reader is compiled into the code that walks the text, so each processor
// kernel has its own build of it; makeCachePieceDecoder picks the best one this processor runs.
class CachePieceDecoder {
public:
    virtual ~CachePieceDecoder() = default;

    // One piece, {"generation": ..., "items": [...]}: bytes with room for simdjson's padding up to
    // `allocated`. The records are built straight from the text into places[0, expected), with no
    // parsed tree in between. Throws JsonReadError unless the piece is of that generation and
    // holds exactly `expected` items.
    virtual void decode(std::string_view bytes, std::size_t allocated, std::string_view generation,
                        ChannelArena* arena, Channel* places, qsizetype expected) = 0;
};

// The kernel simdjson found best on this processor (and honours SIMDJSON_FORCE_IMPLEMENTATION).
std::unique_ptr<CachePieceDecoder> makeCachePieceDecoder();

// Each kernel on its own, for tests comparing them; only call one the processor runs.
std::unique_ptr<CachePieceDecoder> makeIcelakeCachePieceDecoder();
std::unique_ptr<CachePieceDecoder> makeHaswellCachePieceDecoder();
std::unique_ptr<CachePieceDecoder> makePortableCachePieceDecoder();

}  // namespace zuvelo
