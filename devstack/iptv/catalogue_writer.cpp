/*
 * Turns a catalogue into the text a provider would serve: an M3U playlist, JSON lists and the
 * detail reply of one series. Long outputs are pulled through ChunkSource::fill, which appends
 * whole entries to the caller's buffer until it has grown by about the wanted size, and returns
 * false with the last piece. A source keeps its own position, so it serves one pass and must not
 * be filled again after false. Row numbers, not random draws, decide which field variants a JSON
 * row shows. writeCatalogueFiles pulls the same sources into files.
 */
#include "catalogue_writer.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace zuvelo::devstack {
namespace {

// Ids are added to this base to give "added" and "last_modified" values that rise with the id:
// stream 10 gets 1600000000 + 10 * 60 = 1600000600.
constexpr qint64 kAddedBase = 1600000000;

void appendJsonString(QByteArray& out, const QByteArray& text)
{
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: bytes of non-ASCII letters would be negative
            // there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Appends `"key":` then the value; the helpers keep row writers short and the JSON valid.
class JsonObject {
public:
    // The opening brace is written here and the closing one by the destructor, so the scope of the
    // variable decides where the object ends. A nested object has to go out of scope before its
    // parent writes another key.
    explicit JsonObject(QByteArray& out) : m_out(out) { m_out += '{'; }
    ~JsonObject() { m_out += '}'; }
    // A copy would write a second closing brace when destroyed.
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    JsonObject& text(const char* key, const QByteArray& value)
    {
        // The parameter hides the method of the same name, hence this->.
        this->key(key);
        appendJsonString(m_out, value);
        return *this;
    }
    JsonObject& number(const char* key, qint64 value)
    {
        this->key(key);
        m_out += QByteArray::number(value);
        return *this;
    }
    // The value goes in as it is, so it must already be valid JSON: a quoted text, an array, a
    // number or null.
    JsonObject& raw(const char* key, const QByteArray& json)
    {
        this->key(key);
        m_out += json;
        return *this;
    }
    // Panels send the same field as a number in one row and as text in the next.
    JsonObject& numberOrText(const char* key, qint64 value, bool asText)
    {
        return asText ? text(key, QByteArray::number(value)) : number(key, value);
    }
    QByteArray& out() { return m_out; }
    // Writes the comma before a key rather than after a value, so no trailing comma is left. The
    // name is not escaped and must be plain text. Called directly, it leaves the caller to append
    // the value, which is how nested objects and arrays are written.
    void key(const char* name)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }

private:
    QByteArray& m_out;
    bool m_first = true;
};

// Formats without floating point: 78 becomes "7.8" and 5 becomes "0.5". The value must not be
// negative, as the remainder would carry its own sign.
QByteArray tenths(int value)
{
    return QByteArray::number(value / 10) + '.' + QByteArray::number(value % 10);
}

QByteArray image(const CatalogueAddresses& a, const char* size, const QByteArray& file)
{
    // The base is joined with a slash, so it should not end in one.
    return a.imageBase + "/t/p/" + size + '/' + file;
}

QByteArray streamUrl(const CatalogueAddresses& a, const char* kind, qint64 id, const QByteArray& extension)
{
    // Nothing is percent-encoded here, so the user and password must already be fit for a URL
    // path.
    return a.providerBase + '/' + kind + '/' + a.user + '/' + a.password + '/' + QByteArray::number(id) +
           '.' + extension;
}

// `rating` as panels send it: mostly text, sometimes a number, "", "N/A" or null.
QByteArray ratingJson(int ratingTenths, qint64 row)
{
    // In every 17 rows, one each is empty, "N/A", null and a bare number; the other 13 carry the
    // rating as quoted text.
    switch (row % 17) {
    case 0:
        return "\"\"";
    case 1:
        return "\"N/A\"";
    case 2:
        return "null";
    case 3:
        return tenths(ratingTenths);
    default:
        return '"' + tenths(ratingTenths) + '"';
    }
}

void appendLiveRow(QByteArray& out, const LiveItem& item, qint64 row, const CatalogueAddresses& a)
{
    JsonObject o(out);
    // The uneven moduli make the odd forms fall on different rows: row 5 has num as text, row 4
    // has stream_id as text, and row 49 has both. The row is the position in the full list, so a
    // channel looks the same whether or not the list is filtered by category.
    o.numberOrText("num", row + 1, row % 11 == 5)
        .text("name", item.name)
        .text("stream_type", "live")
        .numberOrText("stream_id", item.streamId, row % 9 == 4)
        .text("stream_icon", image(a, "w300", "live_" + QByteArray::number(item.streamId) + ".png"));
    // A missing guide id is sent as null, not as an empty text.
    if (item.epgId.isEmpty())
        o.raw("epg_channel_id", "null");
    else
        o.text("epg_channel_id", item.epgId);
    o.text("added", QByteArray::number(kAddedBase + item.streamId * 60))
        .numberOrText("category_id", item.categoryId, true)
        .text("category_name", item.categoryName)
        .text("custom_sid", "")
        .number("tv_archive", 0)
        .text("direct_source", "")
        .number("tv_archive_duration", 0);
}

void appendMovieRow(QByteArray& out, const MovieItem& item, qint64 row, const CatalogueAddresses& a)
{
    JsonObject o(out);
    // One category_id in seven is a number here, while live and series rows send text throughout.
    // rating_5based halves the tenths as integers, so 89 gives 44 and is written 4.4.
    o.numberOrText("num", row + 1, row % 11 == 5)
        .text("name", item.title + " (" + QByteArray::number(item.year) + ')')
        .text("stream_type", "movie")
        .numberOrText("stream_id", item.streamId, row % 9 == 4)
        .text("stream_icon", image(a, "w500", "movie_" + QByteArray::number(item.streamId) + ".jpg"))
        .raw("rating", ratingJson(item.ratingTenths, row))
        .raw("rating_5based", tenths(item.ratingTenths / 2))
        .text("added", QByteArray::number(kAddedBase + item.streamId * 60))
        .numberOrText("category_id", item.categoryId, row % 7 != 0)
        .text("category_name", item.categoryName)
        .text("container_extension", item.extension)
        .text("custom_sid", "")
        .text("direct_source", "")
        .text("plot", item.plot)
        .text("cast", item.cast)
        .text("director", item.director)
        .text("genre", item.genre);
    // row % 9 + 1 stays between 1 and 9, so the literal "0" before it makes a two-digit month.
    const QByteArray date = QByteArray::number(item.year) + "-0" + QByteArray::number(row % 9 + 1) + "-15";
    // One row in 23 uses the other spelling of the key and gives just the year, so a client has to
    // cope with both.
    if (row % 23 == 3)
        o.text("release_date", QByteArray::number(item.year));
    else
        o.text("releasedate", date);
    // Among the rows that carry the id, even ones (0, 10, 20) send text and odd ones (5, 15, 25) a
    // number.
    if (row % 5 == 0)
        o.numberOrText("tmdb", item.tmdbId, row % 2 == 0);
    if (row % 4 == 1)
        o.text("backdrop_path",
               image(a, "w1280", "movie_" + QByteArray::number(item.streamId) + "_backdrop.jpg"));
}

// Shared by the series list and the detail reply, so it writes into an object the caller has
// already opened, and the fields come after the caller's own.
void appendSeriesFields(JsonObject& o, const SeriesItem& item, const CatalogueAddresses& a)
{
    // The variants follow the series' own index rather than a loop counter, so a series has the
    // same field forms in the list and in its detail reply.
    const qint64 row = item.index;
    const QByteArray id = QByteArray::number(item.seriesId);
    o.text("name", item.name)
        .text("cover", image(a, "w500", "series_" + id + ".jpg"))
        .text("plot", item.plot)
        .text("cast", item.cast)
        .text("director", item.director)
        .text("genre", item.genre)
        .text("releaseDate", QByteArray::number(item.year) + "-09-01")
        .text("last_modified", QByteArray::number(kAddedBase + item.seriesId * 3600))
        .raw("rating", ratingJson(item.ratingTenths, row))
        .raw("rating_5based", tenths(item.ratingTenths / 2));
    // backdrop_path: an array, a single text or null, all seen on real panels.
    const QByteArray backdrop = '"' + image(a, "w1280", "series_" + id + "_backdrop.jpg") + '"';
    // Index 0 gets an array of two images, index 1 a single text and index 2 null, then the cycle
    // repeats.
    switch (row % 3) {
    case 0:
        o.raw("backdrop_path",
              '[' + backdrop + ",\"" + image(a, "w1280", "series_" + id + "_backdrop2.jpg") + "\"]");
        break;
    case 1:
        o.raw("backdrop_path", backdrop);
        break;
    default:
        o.raw("backdrop_path", "null");
    }
    o.text("youtube_trailer", "")
        .text("episode_run_time", "45")
        .numberOrText("category_id", item.categoryId, true)
        .text("category_name", item.categoryName);
    // Series with an odd index have no such key at all.
    if (row % 2 == 0)
        o.text("tmdb", QByteArray::number(item.tmdbId));
}

// The row number is left unnamed because item.index holds the same value; the parameter stays so
// that the function fits the call in makeXtreamListSource.
void appendSeriesRow(QByteArray& out, const SeriesItem& item, qint64, const CatalogueAddresses& a)
{
    JsonObject o(out);
    o.numberOrText("num", item.index + 1, item.index % 11 == 5)
        .numberOrText("series_id", item.seriesId, item.index % 9 == 4);
    appendSeriesFields(o, item, a);
}

void appendCategories(QByteArray& out, const QList<CatalogueCategory>& list)
{
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        // Closed at the end of each pass, before the next comma is written.
        JsonObject o(out);
        o.text("category_id", QByteArray::number(list[i].id))
            .text("category_name", list[i].name)
            .number("parent_id", 0);
    }
    out += ']';
}

// A JSON array of `count` rows written by `row`; a row writer that appends nothing (a row of
// another category) is skipped without a comma.
class JsonArraySource : public ChunkSource {
public:
    using RowWriter = std::function<void(QByteArray&, qint64)>;
    JsonArraySource(qint64 count, RowWriter row) : m_count(count), m_row(std::move(row)) {}

    // Stops at a row boundary, so the output can exceed the target by most of a row. The target is
    // counted in bytes written, so with a narrow category filter one call may compute many rows
    // before it returns.
    bool fill(QByteArray& out, qsizetype want) override
    {
        const qsizetype target = out.size() + want;
        // m_opened is needed besides m_next: a first call that wants nothing writes no row, and
        // the next one would open the array again.
        if (m_next == 0 && !m_opened) {
            out += '[';
            m_opened = true;
        }
        while (m_next < m_count && out.size() < target) {
            const qsizetype before = out.size();
            // Looks at whether a row was written, not at m_next: if rows 0 and 1 are skipped and
            // row 2 is the first match, it must not start with a comma.
            if (m_written)
                out += ',';
            const qsizetype rowStart = out.size();
            m_row(out, m_next++);
            // The row added nothing, so the comma put before it is taken back. A list without a
            // match therefore ends up as "[]".
            if (out.size() == rowStart)
                out.truncate(before);
            else
                m_written = true;
        }
        if (m_next < m_count)
            return true;
        // Written with the final rows, in the same call that returns false. Another call would
        // append a second bracket.
        out += ']';
        return false;
    }

private:
    qint64 m_count;
    RowWriter m_row;
    qint64 m_next = 0;
    bool m_opened = false;
    bool m_written = false;
};

class FixedSource : public ChunkSource {
public:
    explicit FixedSource(QByteArray body) : m_body(std::move(body)) {}
    // Ignores the wanted size and hands over the whole body at once, which suits small bodies.
    // Each call appends it again.
    bool fill(QByteArray& out, qsizetype) override
    {
        out += m_body;
        return false;
    }

private:
    QByteArray m_body;
};

// Live channels, then movies, then every series' episodes in order; the current series is kept
// so each episode costs one draw.
class M3uSource : public ChunkSource {
public:
    M3uSource(std::shared_ptr<const Catalogue> catalogue, CatalogueAddresses addresses)
        : m_catalogue(std::move(catalogue)),
          m_a(std::move(addresses))
    {}

    // Three cursors hold the place between calls, so a piece can end in the middle of a series and
    // the next one goes on with the following episode.
    bool fill(QByteArray& out, qsizetype want) override
    {
        const qsizetype target = out.size() + want;
        if (!m_started) {
            out += "#EXTM3U\n";
            m_started = true;
        }
        const Catalogue& c = *m_catalogue;
        while (out.size() < target) {
            if (m_live < c.liveCount()) {
                appendLive(out, c.live(m_live++));
            } else if (m_movie < c.movieCount()) {
                appendMovie(out, c.movie(m_movie++));
            } else if (m_series < c.seriesCount()) {
                // Computing a series draws all its texts, so it is done once, at its first
                // episode. m_current is a member because the remaining episodes may fall into
                // later calls. A series has at least one episode, so the append below needs no
                // check.
                if (m_episode == 0)
                    m_current = c.series(m_series);
                appendEpisode(out, c.episode(m_current, m_episode));
                if (++m_episode >= m_current.episodeCount) {
                    m_episode = 0;
                    ++m_series;
                }
            } else {
                return false;
            }
        }
        // Reached when the piece is full. If it ended exactly on the last entry this is already
        // false, which spares the caller an extra, empty piece.
        return m_live < c.liveCount() || m_movie < c.movieCount() || m_series < c.seriesCount();
    }

private:
    void appendLive(QByteArray& out, const LiveItem& item)
    {
        // A live item has no extension of its own; it comes from the addresses, while movies and
        // episodes bring theirs.
        appendEntry(out, item.epgId, item.name,
                    image(m_a, "w300", "live_" + QByteArray::number(item.streamId) + ".png"),
                    item.countryCode, item.categoryName,
                    streamUrl(m_a, "live", item.streamId, m_a.liveExtension));
    }

    void appendMovie(QByteArray& out, const MovieItem& item)
    {
        appendEntry(out, {}, item.title + " (" + QByteArray::number(item.year) + ')',
                    image(m_a, "w500", "movie_" + QByteArray::number(item.streamId) + ".jpg"), {},
                    item.categoryName, streamUrl(m_a, "movie", item.streamId, item.extension));
    }

    void appendEpisode(QByteArray& out, const EpisodeItem& item)
    {
        // The category is taken from m_current, as an episode does not carry it, so m_current must
        // be the series of this episode.
        appendEntry(out, {}, item.title,
                    image(m_a, "w500", "series_" + QByteArray::number(item.seriesId) + ".jpg"), {},
                    m_current.categoryName, streamUrl(m_a, "series", item.episodeId, item.extension));
    }

    // One "#EXTINF:-1 ..." header in the m3u_plus form, then the stream URL.
    static void appendEntry(QByteArray& out, const QByteArray& tvgId, const QByteArray& name,
                            const QByteArray& logo, const QByteArray& country, const QByteArray& group,
                            const QByteArray& url)
    {
        // Values go between the quotes unescaped, so they must not contain a double quote; the
        // catalogue's word tables have none.
        out += "#EXTINF:-1 tvg-id=\"";
        out += tvgId;
        out += "\" tvg-name=\"";
        out += name;
        out += "\" tvg-logo=\"";
        out += logo;
        // The quote that ends the logo is written at the start of whichever attribute follows, so
        // leaving out the country still gives a well-formed line.
        if (!country.isEmpty()) {
            out += "\" tvg-country=\"";
            out += country;
        }
        out += "\" group-title=\"";
        out += group;
        out += "\",";
        out += name;
        out += '\n';
        out += url;
        out += '\n';
    }

    // Shared ownership keeps the catalogue alive for as long as the source is being read, even if
    // the caller has dropped its own pointer.
    std::shared_ptr<const Catalogue> m_catalogue;
    CatalogueAddresses m_a;
    bool m_started = false;
    qint64 m_live = 0;
    qint64 m_movie = 0;
    qint64 m_series = 0;
    int m_episode = 0;
    SeriesItem m_current;
};

} // namespace

std::unique_ptr<ChunkSource> makeM3uSource(std::shared_ptr<const Catalogue> catalogue,
                                           CatalogueAddresses addresses)
{
    return std::make_unique<M3uSource>(std::move(catalogue), std::move(addresses));
}

std::unique_ptr<ChunkSource> makeXtreamListSource(std::shared_ptr<const Catalogue> catalogue, XtreamList list,
                                                  CatalogueAddresses addresses, std::optional<int> categoryId)
{
    const auto& c = catalogue;
    // Rows of one kind, skipping those of other categories when a category is asked for.
    const auto rows = [&](qint64 count, auto item, auto write) -> std::unique_ptr<ChunkSource> {
        // The writer outlives this function, so it captures its own shared pointer and a copy of
        // the addresses rather than references. item is a pointer to the Catalogue method that
        // computes the row.
        return std::make_unique<JsonArraySource>(
            count, [c, a = addresses, categoryId, item, write](QByteArray& out, qint64 i) {
                const auto row = (c.get()->*item)(i);
                // The row is computed before its category can be compared, so a filtered list
                // costs as much drawing as the full one. Writing nothing is the signal on which
                // JsonArraySource skips a row.
                if (!categoryId || *categoryId == row.categoryId)
                    write(out, row, i, a);
            });
    };
    switch (list) {
    case XtreamList::LiveCategories:
    case XtreamList::VodCategories:
    case XtreamList::SeriesCategories: {
        // Category lists are short, so they are built whole; categoryId has no effect on them.
        QByteArray body;
        appendCategories(body, list == XtreamList::LiveCategories  ? Catalogue::liveCategories()
                               : list == XtreamList::VodCategories ? Catalogue::movieCategories()
                                                                   : Catalogue::seriesCategories());
        return std::make_unique<FixedSource>(body);
    }
    case XtreamList::LiveStreams:
        return rows(c->liveCount(), &Catalogue::live, appendLiveRow);
    case XtreamList::VodStreams:
        return rows(c->movieCount(), &Catalogue::movie, appendMovieRow);
    case XtreamList::Series:
        return rows(c->seriesCount(), &Catalogue::series, appendSeriesRow);
    }
    // Reached just for a value outside the enumerators, which gets an empty array.
    return std::make_unique<FixedSource>("[]");
}

// Builds the reply in one buffer, since a series has at most 48 episodes. The series must come
// from the same catalogue: a default SeriesItem has episodesPerSeason 0, which would divide by
// zero below.
QByteArray xtreamSeriesInfo(const Catalogue& catalogue, const SeriesItem& series,
                            const CatalogueAddresses& addresses)
{
    QByteArray out;
    JsonObject root(out);
    // Rounds up from the episodes that exist instead of using series.seasons, because the last
    // series may be cut short: 10 episodes at 8 per season make (10 + 7) / 8 = 2 seasons.
    const int seasons = (series.episodeCount + series.episodesPerSeason - 1) / series.episodesPerSeason;
    const QByteArray cover =
        image(addresses, "w500", "series_" + QByteArray::number(series.seriesId) + ".jpg");

    root.key("seasons");
    out += '[';
    for (int s = 1; s <= seasons; ++s) {
        if (s > 1)
            out += ',';
        // In that example season 1 has 8 episodes and season 2 has min(8, 10 - 8) = 2.
        const int count =
            std::min(series.episodesPerSeason, series.episodeCount - (s - 1) * series.episodesPerSeason);
        JsonObject season(out);
        season.text("air_date", QByteArray::number(series.year + s - 1) + "-09-01")
            .number("episode_count", count)
            .number("id", series.seriesId * 100 + s)
            .text("name", "Season " + QByteArray::number(s))
            .text("overview", "")
            .number("season_number", s)
            .text("cover", cover);
    }
    out += ']';

    // The inner block closes the info object before the next key of root is written.
    root.key("info");
    {
        JsonObject info(out);
        appendSeriesFields(info, series, addresses);
    }

    // An object keyed by season number, each value an array of episodes.
    root.key("episodes");
    out += '{';
    for (int i = 0; i < series.episodeCount; ++i) {
        const EpisodeItem e = catalogue.episode(series, i);
        // Episodes come in order, so episode 1 marks a new season: the array of the season before
        // is closed, if there is one, and a new one opened. Other episodes just need a comma.
        if (e.episode == 1) {
            if (e.season > 1)
                out += "],";
            out += '"' + QByteArray::number(e.season) + "\":[";
        } else {
            out += ',';
        }
        JsonObject row(out);
        const QByteArray id = QByteArray::number(e.episodeId);
        row.text("id", id)
            .numberOrText("episode_num", e.episode, i % 5 == 3)
            .text("title", e.title)
            .text("container_extension", e.extension);
        // The block ends this nested object before custom_sid is added to the row.
        row.key("info");
        {
            const auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
            JsonObject info(out);
            info.text("movie_image", image(addresses, "w300", "episode_" + id + ".jpg"))
                .text("plot", "Episode " + QByteArray::number(e.episode) + " of season " +
                                  QByteArray::number(e.season) + '.')
                .number("duration_secs", e.durationSecs)
                .text("duration", two(e.durationSecs / 3600) + ':' + two(e.durationSecs / 60 % 60) + ':' +
                                      two(e.durationSecs % 60))
                .text("releasedate", e.releaseDate);
        }
        row.text("custom_sid", "")
            .text("added", QByteArray::number(kAddedBase + e.episodeId))
            .number("season", e.season)
            .text("direct_source", "");
    }
    // Closes the array of the last season; without episodes none was opened.
    if (series.episodeCount > 0)
        out += ']';
    out += '}';
    return out;
}

std::unique_ptr<ChunkSource> makeFixedSource(QByteArray body)
{
    return std::make_unique<FixedSource>(std::move(body));
}

QByteArray readAll(ChunkSource& source)
{
    QByteArray out;
    // fill appends, so the pieces of about 1 MiB pile up in out and the body ends up whole in
    // memory.
    while (source.fill(out, 1 << 20)) {
    }
    return out;
}

// Returns nothing on success and a message at the first failure, leaving the files written before
// it in place. An existing directory is accepted and its files of the same names are overwritten.
std::optional<QString> writeCatalogueFiles(std::shared_ptr<const Catalogue> catalogue,
                                           const CatalogueAddresses& addresses, const QString& dir)
{
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create %1").arg(dir);
    const auto write = [&dir](const QString& name, ChunkSource& source) -> std::optional<QString> {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        QByteArray buffer;
        constexpr qsizetype kPiece = 4 << 20;
        buffer.reserve(kPiece + 4096);
        bool more = true;
        while (more) {
            // fill appends to what is there, so without clearing, earlier pieces would be written
            // again.
            buffer.clear();
            more = source.fill(buffer, kPiece);
            // The last piece arrives together with false, so it is written before the loop tests
            // more. A short count is treated as a failure as well as an error result.
            if (file.write(buffer) != buffer.size())
                return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        }
        return std::nullopt;
    };

    auto m3u = makeM3uSource(catalogue, addresses);
    if (auto error = write(QStringLiteral("playlist.m3u"), *m3u))
        return error;
    const std::pair<const char*, XtreamList> lists[] = {
        {"live_categories.json", XtreamList::LiveCategories},
        {"live_streams.json", XtreamList::LiveStreams},
        {"vod_categories.json", XtreamList::VodCategories},
        {"vod_streams.json", XtreamList::VodStreams},
        {"series_categories.json", XtreamList::SeriesCategories},
        {"series.json", XtreamList::Series},
    };
    for (const auto& [name, list] : lists) {
        // No category is passed, so the files hold the full lists.
        auto source = makeXtreamListSource(catalogue, list, addresses);
        if (auto error = write(QString::fromLatin1(name), *source))
            return error;
    }
    // Writes the detail reply of the first series as a sample. An empty catalogue has no series,
    // and series(0) would read past the offset table.
    if (catalogue->seriesCount() > 0) {
        FixedSource info(xtreamSeriesInfo(*catalogue, catalogue->series(0), addresses));
        if (auto error = write(QStringLiteral("series_info_1.json"), info))
            return error;
    }
    return std::nullopt;
}

} // namespace zuvelo::devstack
