/*
 * Builds repeatable lists of titled items from a recipe and keeps each one until the program ends.
 * A request is looked up in a static map; on a miss the list is drawn from a generator seeded by
 * the recipe. Each item depends on the draws before it, so adding, dropping or reordering a draw
 * changes the items that follow. The map has no lock, so calls must not overlap across threads.
 */
#include "generated_catalogue.h"

#include <QRandomGenerator>
#include <QStringList>

#include <map>
#include <tuple>

namespace zuvelo::bench {

namespace {

QList<Channel> make(const CatalogueRecipe& recipe, qsizetype size)
{
    const auto pick = [](QRandomGenerator& random, std::span<const char* const> from) {
        return QLatin1StringView(from[random.bounded(quint32(from.size()))]);
    };
    QRandomGenerator random(recipe.seed);
    QList<Channel> items;
    items.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        ChannelFields fields;
        fields.id = QString::number(i);
        QStringList name;
        for (int w = 0, n = 2 + int(random.bounded(3)); w < n; ++w)
            name << pick(random, recipe.words);
        // With 0 no number is drawn for this test; with 4, one name in four on average goes
        // without a year.
        if (recipe.yearlessOneIn == 0 || random.bounded(recipe.yearlessOneIn) != 0) {
            const int year = 1950 + int(random.bounded(75));
            name << (recipe.yearInParentheses ? QStringLiteral("(%1)").arg(year) : QString::number(year));
        }
        fields.name = name.join(QLatin1Char(' '));
        fields.url = QStringLiteral("http://provider.test/movie/u/p/%1.mp4").arg(i);
        fields.group = pick(random, recipe.groups);
        if (recipe.liveOneIn != 0)
            fields.contentType = random.bounded(recipe.liveOneIn) == 0 ? ContentType::live : ContentType::vod;
        items.append(Channel(fields));
    }
    return items;
}

}  // namespace

const QList<Channel>& generatedCatalogue(const CatalogueRecipe& recipe, qsizetype size)
{
    using Key = std::tuple<quint32, const void*, const void*, int, bool, int, qsizetype>;
    static std::map<Key, QList<Channel>> cache;
    // Word and group lists are compared by address, not by text, so the arrays must stay in place
    // and unchanged.
    const Key key{recipe.seed,
                  recipe.words.data(),
                  recipe.groups.data(),
                  recipe.yearlessOneIn,
                  recipe.yearInParentheses,
                  recipe.liveOneIn,
                  size};
    auto found = cache.find(key);
    // Inserting into a std::map moves no existing node, so references returned earlier stay valid.
    if (found == cache.end())
        found = cache.emplace(key, make(recipe, size)).first;
    return found->second;
}

}  // namespace zuvelo::bench
