/*
 * Moves channel records between three forms: the in-memory Channel, its JSON and playlist entries.
 * One key table drives the reader, both writers and the key list, so a row added there takes part
 * in all of them. Reading JSON and mapping a playlist entry both reset a ChannelBuilder, fill it
 * and build the record from it, which lets callers reuse one builder for many records. The UTF-16
 * and UTF-8 playlist paths share the build step and differ only in how the kind rules get to see
 * the text.
 */
#include "data/models/channel_model.h"

#include "core/utils/json_fields.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/string_hash.h"
#include "domain/entities/channel_list_codec.h"

#include <QJsonArray>
#include <QVarLengthArray>

#include <charconv>

namespace zuvelo {

namespace {

// One JSON key of the record and where its value lives.
struct Key {
    // Selects the builder setter, the accessor and the writer call for a key. A new value needs a
    // case in fromJson, in toJson and in both switches of writeJson.
    enum Type { text, flag, integer, kind, number, list };
    QLatin1StringView name;
    Type type;
    int slot;  // ChannelText for text and list, the ChannelBlock flag or presence bit otherwise
};

using B = detail::ChannelBlock;

// In written order.
constexpr Key kKeys[] = {
    {QLatin1StringView("id"), Key::text, int(ChannelText::id)},
    {QLatin1StringView("name"), Key::text, int(ChannelText::name)},
    {QLatin1StringView("url"), Key::text, int(ChannelText::url)},
    {QLatin1StringView("logo"), Key::text, int(ChannelText::logo)},
    {QLatin1StringView("group"), Key::text, int(ChannelText::group)},
    {QLatin1StringView("tvg_id"), Key::text, int(ChannelText::tvgId)},
    {QLatin1StringView("language"), Key::text, int(ChannelText::language)},
    {QLatin1StringView("country"), Key::text, int(ChannelText::country)},
    {QLatin1StringView("is_favorite"), Key::flag, B::favorite},
    {QLatin1StringView("is_premium"), Key::flag, B::premium},
    {QLatin1StringView("episode_count"), Key::integer, int(B::episodeCountBit)},
    {QLatin1StringView("season_count"), Key::integer, int(B::seasonCountBit)},
    {QLatin1StringView("content_type"), Key::kind, 0},
    {QLatin1StringView("description"), Key::text, int(ChannelText::description)},
    {QLatin1StringView("release_year"), Key::text, int(ChannelText::releaseYear)},
    {QLatin1StringView("rating"), Key::text, int(ChannelText::rating)},
    {QLatin1StringView("duration"), Key::text, int(ChannelText::duration)},
    {QLatin1StringView("cast"), Key::text, int(ChannelText::cast)},
    {QLatin1StringView("director"), Key::text, int(ChannelText::director)},
    {QLatin1StringView("tmdb_id"), Key::integer, int(B::tmdbIdBit)},
    {QLatin1StringView("tmdb_poster_path"), Key::text, int(ChannelText::tmdbPosterPath)},
    {QLatin1StringView("tmdb_backdrop_path"), Key::text, int(ChannelText::tmdbBackdropPath)},
    {QLatin1StringView("tmdb_rating"), Key::number, 0},
    {QLatin1StringView("tmdb_vote_count"), Key::integer, int(B::tmdbVoteCountBit)},
    {QLatin1StringView("cast_json"), Key::list, int(ChannelText::castJson)},
    {QLatin1StringView("genres_json"), Key::list, int(ChannelText::genresJson)},
    {QLatin1StringView("tmdb_overview"), Key::text, int(ChannelText::tmdbOverview)},
};
// Adding or dropping a row stops the build until this count is changed as well. The order of the
// rows is the order of the keys in the written text.
static_assert(std::size(kKeys) == 27);

const QString kUnknownName = QStringLiteral("Unknown Channel");

// Turns a presence bit from the key table into the matching setter call; none is passed on like a
// number. A bit without its own case lands on the vote count, so a new integer key needs a case
// here and in integerOf, or it would overwrite that field.
void setInteger(ChannelBuilder& builder, int bit, std::optional<int> value)
{
    switch (bit) {
    case B::episodeCountBit:
        builder.setEpisodeCount(value);
        break;
    case B::seasonCountBit:
        builder.setSeasonCount(value);
        break;
    case B::tmdbIdBit:
        builder.setTmdbId(value);
        break;
    default:
        builder.setTmdbVoteCount(value);
    }
}

// The reading twin of setInteger; both must map the same bit to the same field, or a value read
// from one key would be written under another.
std::optional<int> integerOf(const Channel& channel, int bit)
{
    switch (bit) {
    case B::episodeCountBit:
        return channel.episodeCount();
    case B::seasonCountBit:
        return channel.seasonCount();
    case B::tmdbIdBit:
        return channel.tmdbId();
    default:
        return channel.tmdbVoteCount();
    }
}

// Lower-cases one UTF-16 unit the simple way (one unit to one unit), so the tests below need no
// lower-cased copy of the text; only ASCII letters can match the ASCII needles.
inline char16_t lowered(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + (u'a' - u'A');
    // ASCII units skip the Unicode table lookup. A surrogate half has no case mapping of its own
    // and comes back unchanged.
    return c < 0x80 ? c : QChar::toLower(c);
}

// Whether the text contains needle (ASCII, lower case) ignoring case.
bool containsLowered(QStringView text, QLatin1StringView needle)
{
    // The size is signed, so a text shorter than the needle gives a negative bound and the loop
    // does not run: 4 units against "season" give -2. An empty text therefore matches none of the
    // needles used below.
    const qsizetype last = text.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype j = 0;
        // The bound on j is tested first, which keeps needle[j] in range; text[i + j] is in range
        // because i stops at last.
        while (j < needle.size() && lowered(text[i + j].unicode()) == char16_t(needle[j].unicode()))
            ++j;
        if (j == needle.size())
            return true;
    }
    return false;
}

// Accepts ASCII digits only, where QChar::isDigit would also take the decimal digits of other
// scripts.
inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "s" and two digits, followed by "e" and two digits when withEpisode, anywhere, ignoring case.
bool containsSeasonCode(QStringView text, bool withEpisode)
{
    // "s01e02" takes 6 units and "s01" takes 3. The loop stops while a whole code still fits, so
    // the fixed offsets up to i + 5 or i + 2 stay inside the text.
    const qsizetype length = withEpisode ? 6 : 3;
    for (qsizetype i = 0; i + length <= text.size(); ++i) {
        // Exactly two digits are looked at and no word boundary is asked for: "S1E2" does not
        // match, while "s123" matches on its first three units.
        if (lowered(text[i].unicode()) != u's' || !isDigit(text[i + 1]) || !isDigit(text[i + 2]))
            continue;
        // When the episode half is wanted but does not follow, the search goes on from the next
        // unit, so "s01 s01e02" is still found.
        if (!withEpisode ||
            (lowered(text[i + 3].unicode()) == u'e' && isDigit(text[i + 4]) && isDigit(text[i + 5])))
            return true;
    }
    return false;
}

// The view points into the string held by the hash, so the hash must outlive it unchanged. A name
// present with an empty value gives an empty view, which is not the same as none.
std::optional<QStringView> attribute(const QHash<QString, QString>& attributes, const QString& name)
{
    const auto found = attributes.constFind(name);
    return found == attributes.constEnd() ? std::nullopt : std::optional<QStringView>(*found);
}

}  // namespace

ChannelModel::ChannelModel() : ChannelModel(ChannelBuilder()) {}

ChannelModel::ChannelModel(const ChannelFields& fields) : ChannelModel(ChannelBuilder().setFields(fields)) {}

// The default and the ChannelFields constructors end here too, so records made from fields get
// their model kind in this one place.
ChannelModel::ChannelModel(const ChannelBuilder& builder) : Channel(builder.build(Kind::model)) {}

ChannelModel ChannelModel::fromJson(const QJsonObject& json)
{
    ChannelBuilder scratch;
    return fromJson(json, scratch);
}

ChannelModel ChannelModel::fromJson(const QJsonObject& json, ChannelBuilder& builder)
{
    // Clears what an earlier record left in a reused builder. Absent text keys are skipped below,
    // so without this they would keep the previous channel's values.
    builder.reset();
    // Must come before the loop: a name found in the object replaces this default, and an absent
    // one leaves it standing.
    builder.set(ChannelText::name, QStringView(kUnknownName));
    for (const Key& key : kKeys) {
        switch (key.type) {
        case Key::text:
            if (const auto value = json::optString(json, key.name))
                builder.set(ChannelText(key.slot), QStringView(*value));
            break;
        case Key::flag: {
            const bool value = json::optBool(json, key.name).value_or(false);
            // The table has two flag rows, so every slot other than favorite is taken as premium;
            // a third flag needs a real branch here, in toJson and in writeJson.
            key.slot == B::favorite ? builder.setFavorite(value) : builder.setPremium(value);
            break;
        }
        case Key::integer:
            setInteger(builder, key.slot, json::optInt(json, key.name));
            break;
        case Key::kind:
            // A missing kind leaves the builder as reset left it; only a present text goes through
            // contentTypeFromName.
            if (const auto value = json::optString(json, key.name))
                builder.setContentType(contentTypeFromName(*value));
            break;
        case Key::number:
            builder.setTmdbRating(json::optNumber(json, key.name));
            break;
        case Key::list:
            builder.setList(ChannelText(key.slot), json::optStringList(json, key.name));
            break;
        }
    }
    return ChannelModel(builder);
}

QJsonObject ChannelModel::toJson() const
{
    QJsonObject json;
    for (const Key& key : kKeys) {
        switch (key.type) {
        case Key::text:
            json.insert(key.name, json::orNull(optionalText(ChannelText(key.slot))));
            break;
        case Key::flag:
            json.insert(key.name, key.slot == B::favorite ? isFavorite() : isPremium());
            break;
        case Key::integer:
            json.insert(key.name, json::orNull(integerOf(*this, key.slot)));
            break;
        case Key::kind: {
            const auto type = contentType();
            json.insert(key.name, type ? QJsonValue(contentTypeName(*type)) : QJsonValue(QJsonValue::Null));
            break;
        }
        case Key::number:
            json.insert(key.name, json::orNull(tmdbRating()));
            break;
        case Key::list:
            json.insert(key.name, json::orNull(list(ChannelText(key.slot))));
            break;
        }
    }
    return json;
}

// Visits each key twice: the first switch decides whether it is absent, the second writes it. The
// decision has to come first because the key goes out before its value, and a key once written
// must be followed by one.
void ChannelModel::writeJson(json::TextWriter& writer, JsonForm form) const
{
    const bool compact = form == JsonForm::compact;
    writer.beginObject();
    for (const Key& key : kKeys) {
        // Absent here is what the reader takes for a missing key; id, name and url always go out.
        bool absent = false;
        switch (key.type) {
        case Key::text:
            // Relies on the numbering of ChannelText: id, name and url may not lie above url, and
            // a text slot that may be dropped must lie above it. Reordering the enum would change
            // which keys the compact form leaves out.
            absent = !has(ChannelText(key.slot)) && key.slot > int(ChannelText::url);
            break;
        case Key::flag:
            // A false flag can be dropped because fromJson reads a missing flag as false.
            absent = !(key.slot == B::favorite ? isFavorite() : isPremium());
            break;
        case Key::integer:
            // Tests whether a number is held, not whether it is zero: an episode count of 0 is
            // still written in the compact form as 0. The rating below follows the same rule.
            absent = !integerOf(*this, key.slot);
            break;
        case Key::kind:
            absent = !contentType();
            break;
        case Key::number:
            absent = !tmdbRating();
            break;
        case Key::list:
            absent = !has(ChannelText(key.slot));
            break;
        }
        // In the full form an absent key goes on to the second switch, which writes null for it,
        // or false for a flag.
        if (compact && absent)
            continue;
        writer.key(QUtf8StringView(key.name.data(), key.name.size()));
        switch (key.type) {
        case Key::text:
            has(ChannelText(key.slot)) ? writer.string(utf8(ChannelText(key.slot))) : writer.null();
            break;
        case Key::flag:
            writer.boolean(key.slot == B::favorite ? isFavorite() : isPremium());
            break;
        case Key::integer: {
            const auto value = integerOf(*this, key.slot);
            value ? writer.integer(*value) : writer.null();
            break;
        }
        case Key::kind: {
            const auto type = contentType();
            type ? writer.string(QStringView(contentTypeName(*type))) : writer.null();
            break;
        }
        case Key::number: {
            const auto value = tmdbRating();
            value ? writer.number(*value) : writer.null();
            break;
        }
        case Key::list:
            if (!has(ChannelText(key.slot))) {
                writer.null();
                break;
            }
            writer.beginArray();
            // A list is held encoded in a text slot and has to be unpacked into separate strings
            // here. When decoding gives no items the result is [], not null.
            for (const QString& item : channel_list::decode(utf8(ChannelText(key.slot))))
                writer.string(QStringView(item));
            writer.endArray();
            break;
        }
    }
    writer.endObject();
}

QByteArray ChannelModel::toJsonText() const
{
    QByteArray out;
    // The writer fills out through a reference, so out must be declared before it and be returned
    // only after writeJson has closed the object.
    json::TextWriter writer(out);
    writeJson(writer);
    return out;
}

const QList<QLatin1StringView>& ChannelModel::jsonKeys()
{
    // Filled once, on the first call, from the key table; the returned reference stays valid for
    // the rest of the program.
    static const QList<QLatin1StringView> keys = [] {
        QList<QLatin1StringView> names;
        for (const Key& key : kKeys)
            names.append(key.name);
        return names;
    }();
    return keys;
}

ChannelModel ChannelModel::fromEntity(const Channel& channel)
{
    // The private constructor wraps the record without touching its kind, so the kind must be
    // changed before the wrapping.
    return ChannelModel(channel.withKind(Kind::model));
}

Channel ChannelModel::toEntity() const
{
    return withKind(Kind::entity);
}

ChannelModel ChannelModel::copyWith(std::optional<ContentType> contentType, std::optional<int> episodeCount,
                                    std::optional<int> seasonCount) const
{
    // The base class makes the changed copy as a plain Channel; it is wrapped again here so that
    // callers keep a ChannelModel.
    return ChannelModel(Channel::copyWith(contentType, episodeCount, seasonCount));
}

ContentType ChannelModel::detectContentType(QStringView name, QStringView url, QStringView group)
{
    using L = QLatin1StringView;
    // Series is tested first, so an address with "/movie/" in the group "TV Shows" is a series.
    // The address needs a full code such as "s01e02", while "s01" is enough in the name.
    if (containsLowered(url, L("/series/")) || containsLowered(url, L("/episode/")) ||
        containsSeasonCode(url, true) || containsLowered(name, L("season")) ||
        containsSeasonCode(name, false) || containsLowered(group, L("series")) ||
        containsLowered(group, L("tv shows")))
        return ContentType::series;
    // The name plays no part here: "Movie Night" in the group "News" with a plain address falls
    // through to live.
    if (containsLowered(url, L("/movie/")) || containsLowered(url, L("/vod/")) ||
        containsLowered(group, L("movie")) || containsLowered(group, L("film")) ||
        containsLowered(group, L("cinema")))
        return ContentType::vod;
    return ContentType::live;
}

ChannelModel ChannelModel::fromM3U(QStringView name, QStringView url,
                                   const QHash<QString, QString>& attributes)
{
    // The hash is searched with QString keys, so these are built once instead of for each entry.
    // The lookup observes case: "TVG-Logo" is not found.
    static const QString groupTitle = QStringLiteral("group-title");
    static const QString tvgLogo = QStringLiteral("tvg-logo");
    static const QString tvgId = QStringLiteral("tvg-id");
    static const QString tvgLanguage = QStringLiteral("tvg-language");
    static const QString tvgCountry = QStringLiteral("tvg-country");
    ChannelBuilder scratch;
    return fromM3U(name, url,
                   M3UAttributes{attribute(attributes, groupTitle), attribute(attributes, tvgLogo),
                                 attribute(attributes, tvgId), attribute(attributes, tvgLanguage),
                                 attribute(attributes, tvgCountry)},
                   scratch);
}

namespace {

// What the kind rules see of a UTF-8 text: its UTF-16 units lowered one by one. The rules compare
// only ASCII, so they answer exactly as on the decoded text.
using MatchText = QVarLengthArray<char16_t, 256>;

// Handles pure ASCII in one pass without decoding, and starts over with a full decode at the first
// other byte.
MatchText matchText(QUtf8StringView text)
{
    MatchText units;
    // The byte count is always enough, as UTF-8 never has fewer bytes than UTF-16 has units: a
    // two-byte letter becomes one unit and a four-byte character two.
    units.reserve(text.size());
    for (const char c : text) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // fail the comparison.
        if (uchar(c) >= 0x80) {  // rare in addresses; decode the whole text
            // Drops the ASCII units already added, because the decoding below begins again at the
            // start of the text.
            units.clear();
            for (const QChar unit : text.toString())
                units.append(lowered(unit.unicode()));
            return units;
        }
        units.append(lowered(char16_t(c)));
    }
    return units;
}

// The view is good only while the MatchText lives and is not changed; short texts lie inside the
// object itself.
QStringView view(const MatchText& text)
{
    return QStringView(text.constData(), text.size());
}

// Shared by both text forms. The kind comes in ready-made because the UTF-8 caller has to work it
// out on converted copies.
template <typename View>
ChannelModel buildFromM3U(ChannelBuilder& builder, View name, View url,
                          const BasicM3UAttributes<View>& attributes, ContentType kind)
{
    char digits[16];
    // The id depends on the url alone, so two entries with the same url get the same id even under
    // different names. The decimal form, sign included, has to fit the 16 characters; to_chars
    // adds no closing zero, hence the length taken from written.ptr.
    const auto written = std::to_chars(std::begin(digits), std::end(digits), stringHash(url));
    builder.reset();
    builder.set(ChannelText::id, QUtf8StringView(digits, written.ptr - digits));
    builder.set(ChannelText::name, name);
    builder.set(ChannelText::url, url);
    // An attribute the entry lacks leaves its slot as reset left it; one present but empty is
    // still handed to the builder.
    const auto setAttribute = [&builder](ChannelText slot, const std::optional<View>& value) {
        if (value)
            builder.set(slot, *value);
    };
    setAttribute(ChannelText::logo, attributes.tvgLogo);
    setAttribute(ChannelText::group, attributes.groupTitle);
    setAttribute(ChannelText::tvgId, attributes.tvgId);
    setAttribute(ChannelText::language, attributes.tvgLanguage);
    setAttribute(ChannelText::country, attributes.tvgCountry);
    builder.setContentType(kind);
    return ChannelModel(builder);
}

}  // namespace

ChannelModel ChannelModel::fromM3U(QStringView name, QStringView url, const M3UAttributes& attributes,
                                   ChannelBuilder& builder)
{
    // A missing group becomes an empty view, which matches none of the group tests.
    const QStringView group = attributes.groupTitle.value_or(QStringView());
    return buildFromM3U(builder, name, url, attributes, detectContentType(name, url, group));
}

ChannelModel ChannelModel::fromM3U(QUtf8StringView name, QUtf8StringView url,
                                   const M3UAttributesUtf8& attributes, ChannelBuilder& builder)
{
    const MatchText group = matchText(attributes.groupTitle.value_or(QUtf8StringView()));
    // The temporary copies of name and url live until the end of this statement, which covers the
    // call. Keeping their views in variables for later use would leave them dangling.
    const ContentType kind = detectContentType(view(matchText(name)), view(matchText(url)), view(group));
    // The record gets the texts as they came in; the lowered copies serve only the choice of kind.
    return buildFromM3U(builder, name, url, attributes, kind);
}

}  // namespace zuvelo
