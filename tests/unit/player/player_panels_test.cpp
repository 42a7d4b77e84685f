/*
 * Checks which items the player's side panels offer and what choosing one does. The first tests
 * call the player_related functions on hand-made catalogues. The others put a PlayerPanelsState on
 * top of a UnifiedPlayerScreenState built from a request, a fake provider and a recording
 * navigator, then read the rows and the recorded navigation. The screens here are built but never
 * started, as the panels need only the request and the services. Each screen is declared before
 * the panels that point at it, so it is destroyed after them.
 */
#include "player_fakes.h"
#include "presentation/player/player_panels_state.h"
#include "presentation/player/player_related_content.h"
#include "support/recording_navigator.h"

#include "platform/storage/preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// The id decides the name and the address, so share texts and row contents can be predicted from
// it. Without a type the item is live.
Channel item(const QString& id, std::optional<QString> group, ContentType type = ContentType::live)
{
    ChannelFields fields;
    fields.id = id;
    fields.name = QStringLiteral("Item ") + id;
    fields.url = QStringLiteral("http://panel.tv/live/a/b/%1.ts").arg(id);
    fields.group = std::move(group);
    fields.contentType = type;
    return Channel(fields);
}

QStringList ids(const QList<Channel>& items)
{
    QStringList list;
    for (const Channel& c : items)
        list << c.id();
    return list;
}

// The same for the tiles handed to the views, where each entry is a map; a tile without an id
// gives an empty string, so it still shows in a comparison.
QStringList ids(const QVariantList& tiles)
{
    QStringList list;
    for (const QVariant& tile : tiles)
        list << tile.toMap().value(QStringLiteral("id")).toString();
    return list;
}

TEST(PlayerRelatedContent, CategoryKeywordsAndTitlesFollowTheGroup)
{
    using namespace player_related;
    // Keywords and title are decided separately, so a group can match in one and fall back in the
    // other: "Film" finds the movie keywords but keeps the general title. Only the first keyword
    // is compared, which is enough to tell the lists apart.
    const struct {
        std::optional<QString> group;
        const char* firstKeyword;
        const char* title;
    } cases[] = {
        {"Sports HD", "sport", "more_sports"},
        {"Nat Geo Wild", "nature", "more_nature"},
        {"Discovery", "nature", "more_like_this"},  // the two tables test different words
        {"World News", "news", "more_news"},
        {"Kids", "kid", "more_kids"},
        {"Children", "kid", "more_like_this"},
        {"Music", "music", "more_music"},
        {"Cinema", "movie", "more_movie_channels"},
        {"Film", "movie", "more_like_this"},
        {"General", "entertainment", "more_like_this"},
        {std::nullopt, "entertainment", "more_like_this"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(relatedCategories(c.group).first(), QLatin1String(c.firstKeyword));
        EXPECT_EQ(categorySectionTitleKey(c.group), QLatin1String(c.title));
    }
    // The whole fallback list, order included, for an item without a group.
    EXPECT_EQ(relatedCategories(std::nullopt), (QStringList{"entertainment", "movie", "sport", "news"}));
}

TEST(PlayerRelatedContent, RowsNeverHoldThePlayingItemAndStopAtTheirLimits)
{
    using namespace player_related;
    QList<Channel> catalogue{item("p", "Sports HD")};
    // Odd numbers share the playing item's group and even ones do not, which separates matching by
    // group from matching by keyword. The playing item takes index 0, so s0 to s19 fill 1 to 20
    // and n1 lands at 21, the index used below.
    for (int i = 0; i < 20; ++i)
        catalogue << item(QStringLiteral("s%1").arg(i), i % 2 ? "Sports HD" : "ESPN Extra");
    catalogue << item("n1", std::nullopt) << item("n2", std::nullopt)
              << item("m1", "Movies", ContentType::vod);
    // Taken after the last append, because growing the list could move the item this refers to.
    const Channel& playing = catalogue.first();

    // Same group only, in catalogue order, cut at six: the ten odd items s1 to s19 qualify and s11
    // is the last to fit.
    EXPECT_EQ(ids(relatedChannels(catalogue, playing)), (QStringList{"s1", "s3", "s5", "s7", "s9", "s11"}));
    const auto category = categoryChannels(catalogue, playing);
    // All twenty numbered items match the sports keywords, so the row is filled to its limit and
    // the cut is really exercised.
    EXPECT_EQ(category.size(), kCategoryLimit);
    EXPECT_FALSE(ids(category).contains("p"));
    EXPECT_TRUE(ids(category).contains("s0"));  // "espn" is a sports keyword

    // Without a group: other items without one.
    EXPECT_EQ(ids(relatedChannels(catalogue, catalogue[21])), (QStringList{"n2"}));
    // Related films leave out the one playing.
    EXPECT_EQ(ids(relatedMovies(catalogue, catalogue.last())), QStringList{});
    EXPECT_EQ(ids(relatedMovies(catalogue, playing)), (QStringList{"m1"}));

    // The playback type follows from the content type alone; the missing group has no part in it.
    EXPECT_EQ(playbackTypeOf(item("x", {}, ContentType::vod)), PlaybackType::movie);
    EXPECT_EQ(playbackTypeOf(item("x", {}, ContentType::series)), PlaybackType::episode);
    EXPECT_EQ(playbackTypeOf(item("x", {})), PlaybackType::live);
}

class PlayerPanelsTest : public ::testing::Test {
protected:
    std::unique_ptr<UnifiedPlayerScreenState> screen(PlayerRequest request)
    {
        // Only the two services the panels use are set. The screen keeps plain pointers to them,
        // so it must be gone before the fixture's members are.
        PlayerServices services{.channelProvider = &m_provider, .navigator = &m_navigator};
        return std::make_unique<UnifiedPlayerScreenState>(services, std::move(request));
    }

    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    // Built from the folder and the secrets, so both are declared above it and destroyed after it.
    FakeChannelProvider m_provider{m_secrets, m_dir.path()};
    RecordingNavigator m_navigator;
};

TEST_F(PlayerPanelsTest, ALiveChannelShowsOnlyRowsWithItemsAndOpensEachItemAsItsOwnKind)
{
    const Channel playing = item("p", "Sports HD");
    // The playing channel is put in the catalogue and in the trending list, so each row has to
    // leave it out by itself.
    m_provider.catalogue = {playing, item("a", "Sports HD"), item("f", "Movies", ContentType::vod)};
    m_provider.trending = {playing, item("f", "Movies", ContentType::vod)};
    auto s = screen({.channel = playing});
    PlayerPanelsState panels;
    panels.setScreen(s.get());

    QStringList titles;
    for (const QVariant& row : panels.liveRows())
        titles << row.toMap().value(QStringLiteral("titleKey")).toString();
    // No watch history: no "Recently Watched" row at all.
    EXPECT_EQ(titles, (QStringList{"you_might_like", "more_sports", "trending_now"}));
    // Trending is the last row. With the playing channel removed only the film is left.
    const QVariantList trending = panels.liveRows().last().toMap().value(QStringLiteral("items")).toList();
    EXPECT_EQ(ids(trending), QStringList{"f"});

    // A film of a row opens as a film, in this player's place.
    panels.openItem(trending.first().toMap().value(QStringLiteral("channel")));
    ASSERT_EQ(m_navigator.calls.size(), 1);
    EXPECT_EQ(m_navigator.calls.first().mode, RecordingNavigator::Mode::Replace);
    EXPECT_EQ(m_navigator.calls.first().extra.toMap().value(QStringLiteral("type")).value<PlaybackType>(),
              PlaybackType::movie);

    EXPECT_FALSE(panels.isFavorite());
    panels.toggleFavorite();
    // The provider's toggle is a coroutine, so the new state is waited for instead of being read
    // straight after the call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels.isFavorite(); }, 1000));
    EXPECT_TRUE(panels.shareText().startsWith(QStringLiteral("Currently watching Item p live! 📺\n\n")));
    EXPECT_TRUE(panels.relatedMovies().isEmpty());
}

TEST_F(PlayerPanelsTest, AFilmListsRelatedFilmsWithoutItself)
{
    const Channel film = item("f1", "Movies", ContentType::vod);
    // The other film's group differs from the playing one's, so equal groups are not required. The
    // third item is live and must not be listed.
    m_provider.catalogue = {film, item("f2", "Action Movies", ContentType::vod), item("x", std::nullopt)};
    auto s = screen({.channel = film, .playbackType = PlaybackType::movie});
    PlayerPanelsState panels;
    panels.setScreen(s.get());
    EXPECT_EQ(ids(panels.relatedMovies()), QStringList{"f2"});
    EXPECT_TRUE(panels.liveRows().isEmpty());
    EXPECT_TRUE(panels.shareText().startsWith(
        QStringLiteral("Just finished watching \"Item f1\". Such a good movie!")));
}

TEST_F(PlayerPanelsTest, SeriesPanelNextEpisodeAndEpisodeChoice)
{
    // Ids follow the pattern e<season>-<number>, for example e1-2, and the choices below name
    // episodes by them.
    auto episode = [](int season, int number) {
        return Episode({.id = QStringLiteral("e%1-%2").arg(season).arg(number),
                        .title = QStringLiteral("Episode %1").arg(number),
                        .url = QStringLiteral("http://panel.tv/series/a/b/%1%2.mkv").arg(season).arg(number),
                        .episodeNumber = number,
                        .seasonNumber = season});
    };
    const Series show({.id = "s", .title = "Show", .seasons = {Season(1, {episode(1, 1), episode(1, 2)})}});
    // Starts on episode 2 of 2, so there is a previous episode but no next one.
    auto s = screen({.episode = episode(1, 2), .series = show, .playbackType = PlaybackType::episode});
    PlayerPanelsState panels;
    panels.setScreen(s.get());
    EXPECT_TRUE(panels.nextEpisode().isEmpty());  // the last episode: no Up Next
    EXPECT_TRUE(panels.hasPreviousEpisode());
    EXPECT_EQ(panels.seriesInfo().value(QStringLiteral("totalEpisodes")).toInt(), 2);

    // Choosing the episode already playing must not navigate, as that would replace the player
    // with a copy of itself.
    panels.playEpisode(QStringLiteral("e1-2"));  // the playing one
    EXPECT_TRUE(m_navigator.calls.isEmpty());
    // The calls are counted over the whole test, so exactly one here also shows that the choice
    // above added none.
    panels.playEpisode(QStringLiteral("e1-1"));
    ASSERT_EQ(m_navigator.calls.size(), 1);

    // A series without seasons: an empty panel, no next episode, nothing fails.
    const Series empty({.id = "e", .title = "Empty"});
    auto bare = screen({.episode = episode(1, 1), .series = empty, .playbackType = PlaybackType::episode});
    PlayerPanelsState none;
    none.setScreen(bare.get());
    EXPECT_TRUE(none.nextEpisode().isEmpty());
    EXPECT_TRUE(none.seriesInfo().value(QStringLiteral("seasons")).toList().isEmpty());
}

}  // namespace
