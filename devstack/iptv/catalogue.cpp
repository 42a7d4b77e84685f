/*
 * Computes live channels, movies, series and episodes on demand from a seed, a kind and an index,
 * using fixed word tables. The constructor splits the total between the kinds and records where
 * each series starts in one global run of episodes. The item methods seed a Draw and fill their
 * fields from it, so asking twice for an index gives the same item without storing it. The find
 * methods undo the id arithmetic to get back to an index. Adding, removing or moving a draw
 * changes the fields drawn after it.
 */
#include "catalogue.h"

#include <algorithm>
#include <array>
#include <span>

namespace zuvelo::devstack {
namespace {

// splitmix64: a fixed arithmetic, so the same seed gives the same catalogue on every platform
// (the standard distributions are not specified bit for bit).
constexpr quint64 mix(quint64 x)
{
    // Each step can be undone modulo 2^64, because both multipliers are odd, so different inputs
    // give different outputs. Unsigned wraparound is part of the result. The addition comes first
    // because the steps after it would leave zero at zero.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The value goes into the seed of a Draw, so live channel 5 and movie 5 get unrelated sequences.
// Renumbering a kind changes its items.
enum class Stream : quint64 { Live = 1, Movie = 2, Series = 3, Episode = 4 };

// The random draws of one item: the same (seed, kind, index) always gives the same sequence.
class Draw {
public:
    // The index is mixed before the kind is folded in, and that result is mixed again before the
    // seed, so neighbouring indexes do not start from similar states.
    Draw(quint64 seed, Stream kind, qint64 index)
        : m_state(mix(seed ^ mix(quint64(kind) * 0x100000001b3ULL ^ mix(quint64(index)))))
    {}
    // The output is also the next state, so what a draw returns depends on how many draws came
    // before it.
    quint64 next() { return m_state = mix(m_state); }
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero.
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(2, 4) calls below(3) and gives 2, 3 or 4.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    template <typename T> const T& pick(std::span<const T> from)
    {
        // Entries are equally likely, so repeating one in a table raises its odds: the plain and
        // the " HD" entries of kVariants come up 2 times in 9 each. An empty table is not allowed.
        return from[size_t(below(int(from.size())))];
    }

private:
    quint64 m_state;
};

// The position in kCountries is part of the live category id, so reordering the countries
// renumbers the categories. live() picks a brand with below(4), which has to follow the array
// size.
struct Country {
    const char* code;
    std::array<const char*, 4> brands;
};

// Brands in each country's own script, so names carry accents, Arabic, Devanagari, kana and
// Cyrillic as real playlists do.
constexpr std::array<Country, 16> kCountries{{
    {"UK", {"Metro", "Crown", "Albion", "Thames"}},
    {"US", {"Liberty", "Pacific", "Empire", "Summit"}},
    {"FR", {"Lumière", "Étoile", "Riviera", "Canal Bleu"}},
    {"DE", {"Rhein", "Alpen", "Nord", "Hansa"}},
    {"ES", {"Sol", "Ibérica", "Castilla", "Brisa"}},
    {"IT", {"Stella", "Roma", "Toscana", "Laguna"}},
    {"PT", {"Atlântico", "Lusa", "Tejo", "Farol"}},
    {"TR", {"Anadolu", "Boğaz", "Ege", "Kartal"}},
    {"SA", {"النور", "الشرق", "الفجر", "الواحة"}},
    {"IN", {"भारत", "Ganga", "Sitara", "Desh"}},
    {"JP", {"さくら", "Nippon", "富士", "Hikari"}},
    {"RU", {"Волга", "Север", "Заря", "Нева"}},
    {"NL", {"Oranje", "Delta", "Polder", "Noordzee"}},
    {"PL", {"Wisła", "Orzeł", "Tatry", "Bałtyk"}},
    {"BR", {"Brasa", "Carioca", "Paulista", "Amazônia"}},
    {"CA", {"Maple", "Northern", "Prairie", "Laurentide"}},
}};

// As with Country, the position feeds the live category id and live() relies on there being four
// words.
struct Topic {
    const char* name;
    std::array<const char*, 4> words;
};

// No live or movie group contains "tv", "shows" or "series": clients read those as series groups.
constexpr std::array<Topic, 7> kTopics{{
    {"News", {"News", "24", "Info", "Headlines"}},
    {"Sports", {"Sport", "Sports", "Arena", "Football ⚽"}},
    {"Movies", {"Cinema", "Movies", "Film", "Premiere"}},
    {"Kids", {"Kids", "Junior", "Cartoons", "Toons"}},
    {"Music", {"Music", "Hits", "Beats", "Classics"}},
    {"Documentary", {"Discovery", "Nature", "History", "Planet"}},
    {"Entertainment", {"One", "Plus", "Family", "Max"}},
}};

// Playlists mark quality in many ways, superscript letters included.
constexpr std::array<const char*, 9> kVariants{"", "", " HD", " HD", " FHD", " 4K", " +1", " 2", " ᴴᴰ"};

// The position of a genre is its category id less kMovieCategoryBase: "Drama", at position 2, is
// category 503.
constexpr std::array<const char*, 12> kMovieGenres{"Action",    "Comedy",      "Drama",  "Thriller",
                                                   "Horror",    "Sci-Fi",      "Family", "Romance",
                                                   "Animation", "Documentary", "Crime",  "Adventure"};
// Positions count from kSeriesCategoryBase in the same way, so "Crime" is category 603.
constexpr std::array<const char*, 8> kSeriesGenres{"Drama",   "Comedy", "Crime", "Sci-Fi",
                                                   "Reality", "Kids",   "Anime", "Documentary"};

// The lengths of kAdjectives, kNouns and kPlaces set the number of name forms in seriesName().
// After changing one, check that its factor still shares no divisor with kForms.
constexpr std::array<const char*, 20> kAdjectives{
    "Silent", "Broken", "Last", "Hidden",   "Golden", "Dark",    "Endless", "Crimson",  "Frozen",   "Burning",
    "Lost",   "Secret", "Wild", "Midnight", "Silver", "Distant", "Fallen",  "Restless", "Electric", "Quiet"};
constexpr std::array<const char*, 20> kNouns{"Harbor",   "Horizon", "Kingdom", "River",   "Empire",
                                             "Signal",   "Garden",  "Shadow",  "Witness", "Protocol",
                                             "Frontier", "Voyage",  "Orchard", "Canyon",  "Lighthouse",
                                             "Verdict",  "Echo",    "Storm",   "Mirage",  "Compass"};
constexpr std::array<const char*, 8> kPlaces{"Avalon",     "the North", "Tomorrow", "Marrakesh",
                                             "Ash Valley", "the Deep",  "Berlin",   "Saint-Malo"};
// Titles as foreign releases keep them.
constexpr std::array<const char*, 10> kForeignTitles{
    "Le Dernier Été", "La Casa del Río", "Der Lange Weg", "Il Segreto del Lago", "O Último Farol",
    "Sessiz Gece",    "Летний Сад",      "星の記憶",      "Noces d'Hiver",       "Zomer in Delft"};
constexpr std::array<const char*, 16> kFirstNames{"Anna",  "James", "Sofia", "Lucas", "Amira", "Kenji",
                                                  "Elena", "Omar",  "Clara", "Mateo", "Priya", "Jonas",
                                                  "Marta", "Hugo",  "Leila", "Noah"};
constexpr std::array<const char*, 16> kLastNames{
    "Moreau", "Becker", "Silva", "Rossi",   "Novak", "Tanaka",  "Haddad",    "Kowalski",
    "Jensen", "Garcia", "Patel", "O'Brien", "Costa", "Ivanova", "Lindqvist", "Reyes"};
constexpr std::array<const char*, 8> kRoles{"a retired detective", "two estranged sisters", "a young pilot",
                                            "a small-town doctor", "an exiled prince",      "a data analyst",
                                            "a travelling band",   "a lighthouse keeper"};
constexpr std::array<const char*, 8> kGoals{"uncover a decades-old secret",  "win back what was lost",
                                            "survive one impossible winter", "outrun a powerful syndicate",
                                            "find the missing heir",         "stop a coming flood",
                                            "rebuild a broken family",       "solve a string of thefts"};

// The span does not own the table; that is fine here because the tables are constants that last as
// long as the program.
template <typename T, size_t N> std::span<const T> all(const std::array<T, N>& a)
{
    return std::span<const T>(a.data(), N);
}

QByteArray personName(Draw& d)
{
    return QByteArray(d.pick(all(kFirstNames))) + ' ' + d.pick(all(kLastNames));
}

QByteArray castList(Draw& d)
{
    // Two to four names, drawn independently, so a name can come up twice in one cast.
    QByteArray out;
    const int n = d.between(2, 4);
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ", ";
        out += personName(d);
    }
    return out;
}

QByteArray plotText(Draw& d)
{
    return QByteArray("When ") + d.pick(all(kRoles)) + " returns to " + d.pick(all(kPlaces)) +
           ", they must " + d.pick(all(kGoals)) + '.';
}

QByteArray title(Draw& d)
{
    // Half of the titles take the default form and a fifth the first one. The forms use different
    // numbers of draws (a foreign title two, "The Harbor of Avalon" three), so the fields that
    // follow a title start at different points of the sequence.
    switch (d.below(10)) {
    case 0:
    case 1:
        return QByteArray("The ") + d.pick(all(kNouns));
    case 2:
        return QByteArray("The ") + d.pick(all(kNouns)) + " of " + d.pick(all(kPlaces));
    case 3:
        return d.pick(all(kForeignTitles));
    case 4:
        return QByteArray(d.pick(all(kNouns))) + ' ' + QByteArray::number(d.between(2, 4));
    default:
        return QByteArray(d.pick(all(kAdjectives))) + ' ' + d.pick(all(kNouns));
    }
}

QByteArray genres(Draw& d, std::span<const char* const> list, int first)
{
    QByteArray out = list[size_t(first)];
    if (d.below(2)) {
        // About half of the items ask for a second genre. When it equals the first it is dropped,
        // so "Drama, Drama" cannot appear. The first one is the genre behind the item's category.
        const int second = d.below(int(list.size()));
        if (second != first)
            out += QByteArray(", ") + list[size_t(second)];
    }
    return out;
}

QByteArray slug(const QByteArray& text)
{
    // Works on bytes, and the UTF-8 bytes of non-ASCII letters fall outside the three ranges:
    // "Étoile" becomes "toile", and a name wholly in Arabic becomes empty.
    QByteArray out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
    return out;
}

// Series names are distinct for the first few thousand series (clients group episodes by
// name), then repeat with a year, as catalogues tell remakes apart.
QByteArray seriesName(qint64 index, int year)
{
    // 20 adjectives, 20 nouns and 9 endings (no place, or one of 8 places) make 3600 forms.
    constexpr qint64 kForms = qint64(kAdjectives.size() * kNouns.size() * (kPlaces.size() + 1));
    // Indexes 7, 47, 87 and so on take foreign titles 0, 1, 2 in turn. The ten titles come round
    // again every 400 indexes, which is why these names carry a year from the start.
    if (index % 40 == 7) // some titles in other scripts, which key rules reduce to nothing
        return QByteArray(kForeignTitles[size_t(index / 40 % qint64(kForeignTitles.size()))]) + " (" +
               QByteArray::number(year) + ')';
    const qint64 form = (index * 2654435761LL) % kForms; // a permutation: the factor is prime to kForms
    // The form is split like a number with mixed digits. Index 1 gives form 961: place 961 / 400 =
    // 2, adjective 961 % 20 = 1 and noun 48 % 20 = 8, so "Broken Witness of the North". Place 0
    // means no ending, hence the place - 1 below.
    const qint64 place = form / qint64(kAdjectives.size() * kNouns.size());
    QByteArray name = QByteArray(kAdjectives[size_t(form % qint64(kAdjectives.size()))]) + ' ' +
                      kNouns[size_t(form / qint64(kAdjectives.size()) % qint64(kNouns.size()))];
    if (place > 0)
        name += QByteArray(" of ") + kPlaces[size_t(place - 1)];
    // Index 3601 has the same form as index 1, so from kForms on the year is added to tell them
    // apart.
    if (index >= kForms)
        name += " (" + QByteArray::number(year) + ')';
    return name;
}

QList<CatalogueCategory> makeCategories(std::span<const char* const> names, const char* prefix, int firstId)
{
    QList<CatalogueCategory> out;
    // Ids follow the list position. The prefix and " | " must match the categoryName that movie()
    // and series() build for their items.
    for (size_t i = 0; i < names.size(); ++i)
        out.append({firstId + int(i), QByteArray(prefix) + " | " + names[i]});
    return out;
}

// Live categories take ids 1 to 112 (16 countries by 7 topics), so the bases leave room between
// the three kinds.
constexpr int kMovieCategoryBase = 501;
constexpr int kSeriesCategoryBase = 601;

} // namespace

Catalogue::Catalogue(qint64 items, quint64 seed) : m_items(std::max<qint64>(items, 0)), m_seed(seed)
{
    // Integer division rounds live and movies down and the episodes take the rest, so the three
    // add up to m_items: 11 items make 5 live, 3 movies and 3 episodes.
    m_live = m_items / 2;
    m_movies = m_items * 3 / 10;
    m_episodes = m_items - m_live - m_movies;
    // Series sizes are drawn per series, so their offsets are laid out once; this is the only
    // table the catalogue keeps (about 50k entries for 500k items).
    qint64 at = 0;
    // Runs until the planned episodes cover m_episodes. Offsets strictly increase, as a series
    // plans at least 4 episodes, and the last series starts before m_episodes, so it keeps at
    // least one.
    for (qint64 k = 0; at < m_episodes; ++k) {
        // These two draws must stay the same, and in the same order, as the first two in series();
        // otherwise the offsets would no longer fit the season sizes reported there.
        Draw d(m_seed, Stream::Series, k);
        const int seasons = d.between(1, 4);
        const int perSeason = d.between(4, 12);
        m_seriesFirstEpisode.push_back(at);
        at += seasons * perSeason;
    }
}

const QList<CatalogueCategory>& Catalogue::liveCategories()
{
    // Built once, on the first call, and safe to return by reference afterwards. Countries are the
    // outer loop and topics the inner one, the order live() assumes when it computes a category
    // id.
    static const QList<CatalogueCategory> list = [] {
        QList<CatalogueCategory> out;
        int id = 1;
        for (const auto& country : kCountries)
            for (const auto& topic : kTopics)
                out.append({id++, QByteArray(country.code) + " | " + topic.name});
        return out;
    }();
    return list;
}

const QList<CatalogueCategory>& Catalogue::movieCategories()
{
    static const QList<CatalogueCategory> list =
        makeCategories(all(kMovieGenres), "Movies", kMovieCategoryBase);
    return list;
}

const QList<CatalogueCategory>& Catalogue::seriesCategories()
{
    static const QList<CatalogueCategory> list =
        makeCategories(all(kSeriesGenres), "Series", kSeriesCategoryBase);
    return list;
}

LiveItem Catalogue::live(qint64 index) const
{
    // The index is not checked here; findLive() does that for ids that come from outside.
    Draw d(m_seed, Stream::Live, index);
    const int countryIndex = d.below(int(kCountries.size()));
    const int topicIndex = d.below(int(kTopics.size()));
    const Country& country = kCountries[size_t(countryIndex)];
    const Topic& topic = kTopics[size_t(topicIndex)];
    const QByteArray brand = country.brands[size_t(d.below(4))];
    const QByteArray word = topic.words[size_t(d.below(4))];

    LiveItem item;
    item.streamId = index + 1;
    item.countryCode = country.code;
    item.name = item.countryCode + ": " + brand + ' ' + word + d.pick(all(kVariants));
    // A few rows carry no guide id, as on real panels.
    if (d.below(13) != 0)
        item.epgId =
            slug(brand + word) + '.' + QByteArray::number(item.streamId) + '.' + item.countryCode.toLower();
    // Must agree with the numbering in liveCategories(): "FR" at 2 and "Kids" at 3 give 2 * 7 + 3
    // + 1 = 18.
    item.categoryId = countryIndex * int(kTopics.size()) + topicIndex + 1;
    item.categoryName = item.countryCode + " | " + topic.name;
    return item;
}

MovieItem Catalogue::movie(qint64 index) const
{
    Draw d(m_seed, Stream::Movie, index);
    MovieItem item;
    // Movie ids continue after the last live id, so the two kinds never share a stream id.
    item.streamId = m_live + index + 1;
    item.title = title(d);
    item.year = d.between(1962, 2025);
    item.extension = d.below(3) == 0 ? "mkv" : "mp4";
    const int genre = d.below(int(kMovieGenres.size()));
    item.categoryId = kMovieCategoryBase + genre;
    item.categoryName = QByteArray("Movies | ") + kMovieGenres[size_t(genre)];
    item.genre = genres(d, all(kMovieGenres), genre);
    item.plot = plotText(d);
    item.cast = castList(d);
    item.director = personName(d);
    item.ratingTenths = d.between(31, 89);
    // 7919 shares no divisor with 900000, so the first 900000 movies get distinct ids, between
    // 10000 and 909999.
    item.tmdbId = 10000 + (index * 7919) % 900000;
    return item;
}

SeriesItem Catalogue::series(qint64 index) const
{
    Draw d(m_seed, Stream::Series, index);
    SeriesItem item;
    item.seasons = d.between(1, 4); // drawn first: the constructor's layout relies on the order
    item.episodesPerSeason = d.between(4, 12);
    item.seriesId = index + 1;
    item.index = int(index);
    // Reads the offset table unchecked, so the index must lie between 0 and seriesCount() - 1.
    item.firstEpisode = m_seriesFirstEpisode[size_t(index)];
    const qint64 end = size_t(index + 1) < m_seriesFirstEpisode.size()
                           ? m_seriesFirstEpisode[size_t(index + 1)]
                           : m_episodes;
    // The last series is cut where the episodes run out. With 50 episodes and a last series of 3
    // seasons by 8 starting at 40, episodeCount is 10 while seasons stays 3.
    item.episodeCount = int(end - item.firstEpisode);
    item.year = d.between(1995, 2025);
    item.name = seriesName(index, item.year);
    const int genre = d.below(int(kSeriesGenres.size()));
    item.categoryId = kSeriesCategoryBase + genre;
    item.categoryName = QByteArray("Series | ") + kSeriesGenres[size_t(genre)];
    item.genre = genres(d, all(kSeriesGenres), genre);
    item.plot = plotText(d);
    item.cast = castList(d);
    item.director = personName(d);
    item.ratingTenths = d.between(45, 95);
    // The factor is prime to 700000, so ids do not repeat within the first 700000 series.
    item.tmdbId = 200000 + (index * 104729) % 700000;
    return item;
}

EpisodeItem Catalogue::episode(const SeriesItem& series, int indexInSeries) const
{
    // The series must come from series() on this catalogue, and indexInSeries must be below its
    // episodeCount. The global number seeds the draw and forms the id, which lets findEpisode()
    // rebuild the same episode from the id alone.
    const qint64 global = series.firstEpisode + indexInSeries;
    Draw d(m_seed, Stream::Episode, global);
    EpisodeItem item;
    item.episodeId = kEpisodeIdBase + global;
    item.seriesId = series.seriesId;
    // With 10 episodes per season, index 23 is season 3, episode 4.
    item.season = indexInSeries / series.episodesPerSeason + 1;
    item.episode = indexInSeries % series.episodesPerSeason + 1;
    const auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    item.title = series.name + " S" + two(item.season) + " E" + two(item.episode);
    item.extension = d.below(2) == 0 ? "mkv" : "mp4";
    item.durationSecs = d.between(20, 60) * 60;
    // Each season moves the year on by one, capped at 2026: season 4 of a 2025 series would
    // otherwise be dated 2028. Days stop at 28 so that the date exists in February too.
    item.releaseDate = QByteArray::number(std::min(series.year + item.season - 1, 2026)) + '-' +
                       two(d.between(1, 12)) + '-' + two(d.between(1, 28));
    return item;
}

std::optional<LiveItem> Catalogue::findLive(qint64 streamId) const
{
    if (streamId < 1 || streamId > m_live)
        return std::nullopt;
    return live(streamId - 1);
}

std::optional<MovieItem> Catalogue::findMovie(qint64 streamId) const
{
    // Ids up to m_live belong to live channels, so they are refused here even though they are
    // valid stream ids.
    if (streamId <= m_live || streamId > m_live + m_movies)
        return std::nullopt;
    return movie(streamId - m_live - 1);
}

std::optional<SeriesItem> Catalogue::findSeries(qint64 seriesId) const
{
    if (seriesId < 1 || seriesId > seriesCount())
        return std::nullopt;
    return series(seriesId - 1);
}

std::optional<EpisodeItem> Catalogue::findEpisode(qint64 episodeId) const
{
    const qint64 global = episodeId - kEpisodeIdBase;
    if (global < 0 || global >= m_episodes)
        return std::nullopt;
    // Finds the first series that starts after the episode; the one before it is the owner. With
    // offsets 0, 40 and 60, episode 40 stops at 60 and belongs to the series at 40, as its first
    // episode. The first offset is 0, so there is an entry to step back to.
    const auto after = std::upper_bound(m_seriesFirstEpisode.begin(), m_seriesFirstEpisode.end(), global);
    const SeriesItem owner = series(qint64(after - m_seriesFirstEpisode.begin()) - 1);
    return episode(owner, int(global - owner.firstEpisode));
}

} // namespace zuvelo::devstack
