/*
 * Picks the lists shown beneath the player out of one catalogue. The list functions hand a test to
 * one shared collector, which walks the items in order, drops the playing one by its id and stops
 * at the limit. The playing channel's group decides both the keywords of the category row and its
 * title, by two separate chains of tests. Nothing is kept between calls.
 */
#include "presentation/player/player_related_content.h"

#include <algorithm>
#include <functional>

namespace zuvelo::player_related {
namespace {

// A missing group becomes empty text, which holds none of the keywords and so falls through to the
// default answers.
QString lowerGroup(const std::optional<QString>& group)
{
    return group.value_or(QString()).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.contains(QLatin1String(word)); });
}

// Keeps the order of the input. The limit is tested before each item, so a limit of 0 gives an
// empty list, and take is not asked about the playing item.
QList<Channel> collect(const QList<Channel>& catalogue, const QString& playingId, int limit,
                       const std::function<bool(const Channel&)>& take)
{
    QList<Channel> items;
    for (const Channel& item : catalogue) {
        if (items.size() >= limit)
            break;
        if (item.id() != playingId && take(item))
            items << item;
    }
    return items;
}

}  // namespace

// The first match wins, so the order of the tests matters: "Sports News" gets the news keywords
// because news is tested before sport. The keywords must stay in lower case, since
// categoryChannels() looks for them in a lowered group.
QStringList relatedCategories(const std::optional<QString>& group)
{
    const QString g = lowerGroup(group);
    if (containsAny(g, {"nat geo", "nature", "animal", "discovery", "wildlife"}))
        return {"nature", "animal", "discovery", "geo", "planet", "wildlife", "documentary"};
    if (g.contains(QLatin1String("news")))
        return {"news", "bbc", "cnn", "sky news", "al jazeera", "euronews", "france 24"};
    if (g.contains(QLatin1String("sport")))
        return {"sport", "espn", "sky sports", "bein", "dazn", "eurosport", "football", "tennis", "golf"};
    if (containsAny(g, {"entertainment", "general"}))
        return {"entertainment", "comedy", "drama", "reality", "lifestyle"};
    if (containsAny(g, {"kid", "cartoon", "children"}))
        return {"kid", "cartoon", "disney", "nickelodeon", "nick", "children", "junior"};
    if (g.contains(QLatin1String("music")))
        return {"music", "mtv", "vh1", "trace", "club"};
    if (containsAny(g, {"movie", "cinema", "film"}))
        return {"movie", "cinema", "film", "hbo", "showtime", "starz", "action", "thriller"};
    return {"entertainment", "movie", "sport", "news"};
}

// The first match wins here too. A group without a title of its own, such as "Entertainment", gets
// the general one.
QString categorySectionTitleKey(const std::optional<QString>& group)
{
    const QString g = lowerGroup(group);
    if (containsAny(g, {"nat geo", "nature", "animal"}))
        return QStringLiteral("more_nature");
    if (g.contains(QLatin1String("news")))
        return QStringLiteral("more_news");
    if (g.contains(QLatin1String("sport")))
        return QStringLiteral("more_sports");
    if (containsAny(g, {"kid", "cartoon"}))
        return QStringLiteral("more_kids");
    if (g.contains(QLatin1String("music")))
        return QStringLiteral("more_music");
    if (containsAny(g, {"movie", "cinema"}))
        return QStringLiteral("more_movie_channels");
    return QStringLiteral("more_like_this");
}

QList<Channel> relatedChannels(const QList<Channel>& catalogue, const Channel& playing)
{
    // Compared as whole text with its case, unlike the keyword rows: "Sport" and "sport" are two
    // groups here.
    const auto group = playing.group();
    return collect(catalogue, playing.id(), kRelatedLimit,
                   [&](const Channel& item) { return item.group() == group; });
}

QList<Channel> categoryChannels(const QList<Channel>& catalogue, const Channel& playing)
{
    const QStringList keywords = relatedCategories(playing.group());
    return collect(catalogue, playing.id(), kCategoryLimit, [&](const Channel& item) {
        const QString g = lowerGroup(item.group());
        // A keyword may stand anywhere in the group, so "sport" also takes "UK Sports HD".
        return std::any_of(keywords.begin(), keywords.end(),
                           [&](const QString& word) { return g.contains(word); });
    });
}

QList<Channel> relatedMovies(const QList<Channel>& catalogue, const Channel& playing)
{
    return collect(catalogue, playing.id(), kRelatedMoviesLimit, [](const Channel& item) {
        return item.group() && item.group()->toLower().contains(QLatin1String("movie"));
    });
}

QList<Channel> without(const QList<Channel>& items, const QString& playingId, int limit)
{
    return collect(items, playingId, limit, [](const Channel&) { return true; });
}

PlaybackType playbackTypeOf(const Channel& item)
{
    // An item without a content type plays as live.
    switch (item.contentType().value_or(ContentType::live)) {
    case ContentType::vod:
        return PlaybackType::movie;
    case ContentType::series:
        return PlaybackType::episode;
    default:
        return PlaybackType::live;
    }
}

}  // namespace zuvelo::player_related
