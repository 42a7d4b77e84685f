#pragma once

// Catalogues of titled items for the benchmarks that rank, filter or sort a whole catalogue:
// names of two to four words, most with a year, spread over a few groups. The same recipe and
// size give the same items on every run, so figures compare across runs.
#include "domain/entities/channel.h"

#include <QList>

#include <span>

namespace zuvelo::bench {

struct CatalogueRecipe {
    quint32 seed = 42;
    std::span<const char* const> words;
    std::span<const char* const> groups;
    // One name in this many has no year (0: every name has one).
    int yearlessOneIn = 0;
    // "Heat (1995)" rather than "Heat 1995".
    bool yearInParentheses = false;
    // One item in this many is a live channel, the rest films (0: no item carries a type).
    int liveOneIn = 0;
};

// The catalogue of `size` items made by `recipe`; made once per recipe and size, then shared.
const QList<Channel>& generatedCatalogue(const CatalogueRecipe& recipe, qsizetype size);

}  // namespace zuvelo::bench
