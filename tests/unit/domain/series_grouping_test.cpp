// Episode-name rules, grouping into series and the country of a category name.
#include "core/utils/country_inference.h"
#include "domain/grouping/series_grouping_util.h"

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

using Info = SeriesGroupingUtil::SeriesInfo;

// Builds a channel from its name. An empty id falls back to the name, the address ends in the id,
// and an empty logo or group is left unset instead of being stored as an empty string.
Channel item(const QString& name, const QString& id = {}, const QString& logo = {}, const QString& group = {})
{
    ChannelFields fields;
    fields.id = id.isEmpty() ? name : id;
    fields.name = name;
    fields.url = "http://h/" + fields.id;
    if (!logo.isEmpty())
        fields.logo = logo;
    if (!group.isEmpty())
        fields.group = group;
    return Channel(fields);
}

// A nullopt means that the name must not be taken for an episode.
struct NameCase {
    const char* name;
    std::optional<Info> expected;
};

TEST(SeriesGroupingTest, NamesParseByTheFirstFormThatFits)
{
    // The expected values are series name, season, episode and title. Numbers stay text as they
    // were written, so "s1e2" gives "1" and "S01E02" gives "01". Forms without a season, such as
    // "Ep12", get season "1", and a season alone, such as "S03", gets episode "1". A code with no
    // series name beside it is no match.
    const NameCase cases[] = {
        {"Harbor Lights S01E02 - Low Tide", Info{"Harbor Lights", "01", "02", "Low Tide"}},
        {"Harbor Lights S01 E02", Info{"Harbor Lights", "01", "02", ""}},
        {"  harbor lights s1e2:Pilot  ", Info{"harbor lights", "1", "2", "Pilot"}},
        {"Old Friends 2x05", Info{"Old Friends", "2", "05", ""}},
        {"Show Season 3 Episode 4: Pilot", Info{"Show", "3", "4", "Pilot"}},
        {"Show-S01E02-Title", Info{"Show", "01", "02", "Title"}},
        {"[S01E02] Show", Info{"Show", "01", "02", ""}},
        {"Show [S01E02]", Info{"Show", "01", "02", ""}},
        {"S01E02 - Show", Info{"Show", "01", "02", ""}},
        {"Show Ep12", Info{"Show", "1", "12", ""}},
        {"Show Episode7 - End", Info{"Show", "1", "7", "End"}},
        {"Show E3", Info{"Show", "1", "3", ""}},
        {"The.Long.Road.S02E03.Night.Drive", Info{"The Long Road", "02", "03", "Night Drive"}},
        {"Show S03", Info{"Show", "03", "1", ""}},
        // The separator before a title may be white space alone; a lone "-" is then the title.
        {"Show S01E02 -", Info{"Show", "01", "02", "-"}},
        {"Show S01E02 Title", Info{"Show", "01", "02", "Title"}},
        // Unicode white space separates too; the series name comes out trimmed.
        {"Show\u00a0S01E02", Info{"Show", "01", "02", ""}},
        {"Сериал S02E10", Info{"Сериал", "02", "10", ""}},
        {"Movie Title (2010)", std::nullopt},
        {"Show S01E02x", std::nullopt},
        {"S01E02", std::nullopt},
        {"[S01E02]", std::nullopt},
        {"Evening News", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Channel 4 HD", std::nullopt},
        // "." does not cross a line break.
        {"Show\nNext S01E02", std::nullopt},
        // Scripts other than Latin, years and the spaced and crossed codes; a line or paragraph
        // separator is white space between the parts but ends the name's text.
        {"Сериал S1 E2", Info{"Сериал", "1", "2", ""}},
        {"ドラマ 1x02 - 第二話", Info{"ドラマ", "1", "02", "第二話"}},
        {"مسلسل S02E03", Info{"مسلسل", "02", "03", ""}},
        {"Brave Harbor (2003) S01 E02", Info{"Brave Harbor (2003)", "01", "02", ""}},
        {"Show 2019 1x02", Info{"Show 2019", "1", "02", ""}},
        {"Show\tS01E02", Info{"Show", "01", "02", ""}},
        {"Show\u2028S01E02", Info{"Show", "01", "02", ""}},
        {"Sh\u2028ow S01E02", std::nullopt},
        {"Show 2019", std::nullopt},
        {"Ελληνική 24", std::nullopt},
        {"Show 1x", std::nullopt},
    };
    // The three entry points must agree on each name: both yes/no questions are true exactly when
    // the name parses.
    for (const NameCase& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(SeriesGroupingUtil::extractSeriesInfo(QStringView(name)), c.expected) << c.name;
        EXPECT_EQ(SeriesGroupingUtil::looksLikeSeries(name), c.expected.has_value()) << c.name;
        // The explicit id keeps the channel's id from being empty for the empty name.
        EXPECT_EQ(SeriesGroupingUtil::shouldShowInSeriesTab(item(name, "x")), c.expected.has_value())
            << c.name;
    }
}

TEST(SeriesGroupingTest, IdsAndYearsOfTitles)
{
    // The title is lowered and each run of other characters becomes a single underscore: ". " and
    // " (" give one each, and the closing ")" leaves the one at the end.
    EXPECT_EQ(SeriesGroupingUtil::generateSeriesId(u"Dr. Blue (2004)"), "series_dr_blue_2004_");
    EXPECT_EQ(SeriesGroupingUtil::extractYear(u"Dr. Blue (2004)"), "2004");
    EXPECT_EQ(SeriesGroupingUtil::extractYear(u"Lost Coast 2004"), "2004");
    // Years before 1900, such as 1899, are not accepted, and four digits inside a longer number
    // are not a year. In the last case the year in parentheses wins over the 2001 before it.
    EXPECT_EQ(SeriesGroupingUtil::extractYear(u"Show 1899"), std::nullopt);
    EXPECT_EQ(SeriesGroupingUtil::extractYear(u"Show 20041"), std::nullopt);
    EXPECT_EQ(SeriesGroupingUtil::extractYear(u"Show 2001 (1999)"), "1999");
}

TEST(SeriesGroupingTest, GroupsSeasonsAndEpisodesInOrder)
{
    // The input is out of order on purpose: season 2 comes before season 1, and episode 2 before
    // episode 1. That separates what follows input order from what follows the numbers.
    const QList<Channel> items{
        item("Show S02E01", "a", "logo-a", "Series"),
        item("Movie Title (2010)", "m"),
        item("Show S01E02 - Second", "b", "logo-b"),
        item("Show S01E01", "c", "logo-c"),
        item("Show S01E02 - Again", "d"),  // same numbers: the first in input order stays
        item("Lonely S01E01", "e"),        // a group of one episode is dropped
        item("Whole S02", "f", "logo-f"),  // ... unless it names a whole season
        item("Show S01E02", "g"),          // same name again
    };
    const QList<Series> series = SeriesGroupingUtil::groupChannelsIntoSeries(items);
    // Of the four names that come up, the movie does not parse and "Lonely" is dropped, which
    // leaves "Show" and "Whole".
    ASSERT_EQ(series.size(), 2);

    const Series& show = series[0];
    EXPECT_EQ(show.title(), "Show");
    EXPECT_EQ(show.id(), "series_show");
    // Poster, backdrop and genre come from the first channel of the series in input order, here
    // "a", although its season is sorted last.
    EXPECT_EQ(show.posterUrl(), "logo-a");
    EXPECT_EQ(show.backdropUrl(), "logo-a");
    EXPECT_EQ(show.genre(), "Series");
    ASSERT_EQ(show.seasons().size(), 2);
    const Season& first = show.seasons()[0];
    EXPECT_EQ(first.seasonNumber(), 1);
    ASSERT_EQ(first.episodes().size(), 2);
    EXPECT_EQ(first.episodes()[0].id(), "c");
    // "Show S01E01" has no title of its own, so one is made from the episode number.
    EXPECT_EQ(first.episodes()[0].title(), "Episode 1");
    EXPECT_EQ(first.episodes()[1].id(), "b");
    EXPECT_EQ(first.episodes()[1].title(), "Second");
    EXPECT_EQ(first.episodes()[1].url(), "http://h/b");
    // The season's poster follows the sorted episodes, not the input: "b" came first in the list,
    // but "c" is episode 1 and its logo is used.
    EXPECT_EQ(first.posterUrl(), "logo-c");
    EXPECT_EQ(show.seasons()[1].seasonNumber(), 2);

    const Series& whole = series[1];
    EXPECT_EQ(whole.title(), "Whole");
    ASSERT_EQ(whole.seasons().size(), 1);
    // "Whole S02" reads as season 2, episode 1, which is why one channel yields a season holding a
    // single "Episode 1".
    EXPECT_EQ(whole.seasons()[0].seasonNumber(), 2);
    ASSERT_EQ(whole.seasons()[0].episodes().size(), 1);
    EXPECT_EQ(whole.seasons()[0].episodes()[0].title(), "Episode 1");
    EXPECT_EQ(whole.seasons()[0].episodes()[0].seasonNumber(), 2);
}

TEST(SeriesGroupingTest, SeriesOfOneTitleMergeKeepingTheFirstSeasonOfANumber)
{
    // "Show S01" and "Show" are separate groups with the same title once the season suffix goes.
    const QList<Channel> items{
        item("Show S01 S01E01", "a", "logo-a"),
        item("Show S01 S01E02", "b"),
        item("Show S01E05", "c", "logo-c"),
        item("Show S03E01", "d"),
    };
    // Channels "c" and "d" make up the second group, "Show", with seasons 1 and 3; having two
    // episodes, it is not dropped as a lone one. Merging then works by whole seasons: season 1 is
    // already taken by the earlier group, so "c" disappears, and only season 3 is added.
    const QList<Series> series = SeriesGroupingUtil::groupChannelsIntoSeries(items);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].posterUrl(), "logo-a");
    ASSERT_EQ(series[0].seasons().size(), 2);
    EXPECT_EQ(series[0].seasons()[0].episodes().size(), 2);  // the earlier series' season 1
    EXPECT_EQ(series[0].seasons()[1].seasonNumber(), 3);
    EXPECT_TRUE(SeriesGroupingUtil::groupChannelsIntoSeries({}).isEmpty());
}

TEST(SeriesGroupingTest, ALargeListGroupsAsOnePassWould)
{
    // Large enough to be read in several slices: every series has episodes in each of them, half
    // its names with dots for spaces, seasons and episodes out of order, and channels between.
    constexpr int kSeries = 700;
    constexpr int kRounds = 60;  // 3 seasons of 20 episodes each
    QList<Channel> items;
    for (int round = 0; round < kRounds; ++round) {
        // Both numbers run downwards: round 0 is S03E20, round 1 is S02E20, and round 59 is
        // S01E01. Sorting therefore has to reverse the input.
        const int season = 3 - round % 3;
        const int episode = kRounds / 3 - round / 3;
        for (int k = 0; k < kSeries; ++k) {
            const QString code =
                QStringLiteral("S%1E%2").arg(season, 2, 10, QChar(u'0')).arg(episode, 2, 10, QChar(u'0'));
            // Dots and spaces alternate by round as well as by series, so each series appears in
            // both spellings and they must land in one group.
            const QString name = (round + k) % 2 ? QStringLiteral("Series.%1.%2").arg(k).arg(code)
                                                 : QStringLiteral("Series %1 %2").arg(k).arg(code);
            items.append(item(name, QStringLiteral("e%1-%2").arg(k).arg(round)));
            // Every seventh series is followed by a plain channel, 6000 in total beside the 42000
            // episodes, which must not form a series.
            if (k % 7 == 0)
                items.append(item(QStringLiteral("Channel %1-%2").arg(k).arg(round)));
        }
    }
    const QList<Series> series = SeriesGroupingUtil::groupChannelsIntoSeries(items);
    ASSERT_EQ(series.size(), kSeries);
    for (int k = 0; k < kSeries; ++k) {
        SCOPED_TRACE(k);
        // The series come back in order of first appearance. Sorting by text would put "Series 10"
        // before "Series 2".
        EXPECT_EQ(series[k].title(), QStringLiteral("Series %1").arg(k));
        ASSERT_EQ(series[k].seasons().size(), 3);
        for (int s = 0; s < 3; ++s) {
            const Season& season = series[k].seasons()[s];
            EXPECT_EQ(season.seasonNumber(), s + 1);
            ASSERT_EQ(season.episodes().size(), kRounds / 3);
            for (int e = 0; e < kRounds / 3; ++e) {
                // Inverts the two formulas above: round / 3 is 19 - e and round % 3 is 2 - s. For
                // the first episode of season 1 that is 19 * 3 + 2 = 59, the last round.
                const int round = (kRounds / 3 - 1 - e) * 3 + (2 - s);
                EXPECT_EQ(season.episodes()[e].episodeNumber(), e + 1);
                EXPECT_EQ(season.episodes()[e].id(), QStringLiteral("e%1-%2").arg(k).arg(round));
            }
        }
    }
}

TEST(CountryInferenceTest, CodesFirstThenKeywords)
{
    // A code counts only in certain positions: "Sports US" matches, "US Sports" does not, and
    // neither does "FR| Cinema", though "UK | News" does. With two codes the first wins, as in
    // "US/UK Mix". Keywords are then looked for inside words too, so "Brasileiro" gives BR and
    // "Romance", which contains "oman", gives OM. Saudi Arabia has to be tried before the more
    // general Arabic keyword.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"UK: Sports", "GB"},
        {"|UK| Movies", "GB"},
        {"UK", "GB"},
        {"UK | News", "GB"},
        {"FR| Cinema", std::nullopt},
        {"US Sports", std::nullopt},
        {"Sports US", "US"},
        {"Movies IN English", "IN"},
        {"US/UK Mix", "US"},
        {"de-Sport", "DE"},
        {"Latino Deportes", "MX"},
        {"Ukraine HD", "UA"},
        {"Saudi Arabia Sports", "SA"},
        {"Arabic News", "AE"},
        {"Hong Kong Drama", "HK"},
        {"Romance", "OM"},
        {"Canal Brasileiro", "BR"},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(inferCountryFromGroup(QString::fromUtf8(name)), code) << name;
}

}  // namespace
