/*
 * Checks the channel record and the ways into it: a set of fields, JSON, an M3U entry, and a
 * builder that takes texts one at a time. Most tests compare records through fields(), because ==
 * looks only at kind and id and would let other differences pass. everyField() supplies the filled
 * record that the round trips, copies and the thread test share. Storage is checked as well: a
 * plain copy shares its block, copyWith makes a new one, and built records depend neither on the
 * builder nor on the bytes it read.
 */
#include "core/config/build_settings.h"
#include "core/error/exceptions.h"
#include "core/utils/json_text_writer.h"
#include "core/utils/string_hash.h"
#include "data/models/channel_model.h"
#include "domain/entities/channel_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QVariant>

#include <string_view>
#include <thread>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Bad text gives an empty object, and an empty object is a readable channel, so a mistyped literal
// shows up as default values and not as a parse error.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Sets all 27 fields, awkward values among them: a logo that is present but empty, an empty list,
// and a name with quotes, a line break and non-ASCII letters. A new field should be set here too,
// or the round trips only compare its default with itself. QString's == treats null and empty
// alike, so the comparisons do not tell whether the null item in castJson stays null.
ChannelFields everyField()
{
    return ChannelFields{
        .id = QStringLiteral("42"),
        .name = QStringLiteral("Çanal «Un» \"quoted\"\n😀"),
        .url = QStringLiteral("http://example.com/live/1.ts"),
        .logo = QStringLiteral(""),
        .group = QStringLiteral("News"),
        .tvgId = QStringLiteral("news.uk"),
        .language = QStringLiteral("English"),
        .country = QStringLiteral("UK"),
        .isFavorite = true,
        .isPremium = true,
        .episodeCount = 12,
        .seasonCount = 2,
        .contentType = ContentType::series,
        .description = QStringLiteral("Plot"),
        .releaseYear = QStringLiteral("2021"),
        .rating = QStringLiteral("7.5"),
        .duration = QStringLiteral("01:30:00"),
        .cast = QStringLiteral("A, B"),
        .director = QStringLiteral("D"),
        .tmdbId = 603,
        .tmdbPosterPath = QStringLiteral("/p.jpg"),
        .tmdbBackdropPath = QStringLiteral("/b.jpg"),
        .tmdbRating = 8.25,
        .tmdbVoteCount = 1000,
        .castJson = QStringList{QStringLiteral("A"), QString(), QStringLiteral("Zoë")},
        .genresJson = QStringList{},
        .tmdbOverview = QStringLiteral("Overview"),
    };
}

TEST(ChannelModelJson, EmptyObjectReadsDefaultsAndWritesAllKeys)
{
    const ChannelModel model = ChannelModel::fromJson(QJsonObject());
    // The reader supplies a name when none is given, while a default ChannelFields has an empty
    // one; that is the only difference between the two.
    ChannelFields expected;
    expected.name = QStringLiteral("Unknown Channel");
    EXPECT_EQ(model.fields(), expected);

    const QJsonObject written = model.toJson();
    EXPECT_EQ(written.size(), 27);
    int nulls = 0;
    for (const QJsonValue& value : written)
        nulls += value.isNull();
    // The 27 keys less 22 nulls leave five: id, name, url and the two flags, which have a value
    // even when nothing was read.
    EXPECT_EQ(nulls, 22);
    EXPECT_EQ(written.value("is_favorite"), QJsonValue(false));
}

TEST(ChannelModelJson, RoundTripKeepsEveryFieldAndTextKeepsKeyOrder)
{
    const ChannelModel model(everyField());
    EXPECT_EQ(ChannelModel::fromJson(model.toJson()).fields(), everyField());

    const QByteArray text = model.toJsonText();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    // Comparing parsed objects ignores the order of the keys; the loop below checks that on the
    // raw bytes.
    EXPECT_EQ(document.object(), model.toJson());
    EXPECT_EQ(ChannelModel::fromJson(document.object()).fields(), everyField());

    // Keys appear in the documented order.
    qsizetype last = -1;
    // Each key must be found further on than the one before. The search includes the opening quote
    // and the colon, so "rating" is not found inside "tmdb_rating", nor "cast" in "cast_json". A
    // missing key gives -1, which fails as well because last starts at -1.
    for (const QLatin1StringView key : ChannelModel::jsonKeys()) {
        const qsizetype at = text.indexOf('"' + QByteArray(key.data(), key.size()) + "\":");
        ASSERT_GT(at, last) << key.data();
        last = at;
    }
    EXPECT_EQ(ChannelModel::jsonKeys().first(), QLatin1StringView("id"));
    EXPECT_EQ(ChannelModel::jsonKeys().last(), QLatin1StringView("tmdb_overview"));
}

// The compact form (the per-user cache's) leaves out only what a reader takes for a missing key:
// present-but-empty texts and lists, zeros and true flags stay, and id, name and url always go out.
TEST(ChannelModelJson, CompactFormLeavesOutOnlyWhatReadsBackTheSame)
{
    // These values look empty but are set. Assigning QString() to description fills the optional,
    // so the key is written as "" and not left out.
    ChannelFields zeros;
    zeros.id = QStringLiteral("7");
    zeros.name = QStringLiteral("Zero");
    zeros.episodeCount = 0;
    zeros.tmdbRating = 0.0;
    zeros.description = QString();
    zeros.castJson = QStringList{};
    zeros.contentType = ContentType::live;
    const struct Case {
        const char* name;
        ChannelFields fields;
        const char* text;  // the compact text; empty: every key, as the full form writes it
    } cases[] = {
        {"every field", everyField(), ""},
        {"nothing", ChannelFields{}, R"({"id":"","name":"","url":""})"},
        {"zeros and empties", zeros,
         R"({"id":"7","name":"Zero","url":"","episode_count":0,"content_type":"live",)"
         R"("description":"","tmdb_rating":0,"cast_json":[]})"},
    };
    for (const Case& c : cases) {
        const ChannelModel model(c.fields);
        QByteArray text;
        json::TextWriter writer(text);
        model.writeJson(writer, ChannelModel::JsonForm::compact);
        // With every field set there is nothing to leave out, so the compact text must equal the
        // full one byte for byte.
        EXPECT_EQ(text, *c.text ? QByteArray(c.text) : model.toJsonText()) << c.name;
        // This shows why the name goes out even when empty: without the key, the "nothing" case
        // would read back as "Unknown Channel" and no longer match its fields.
        EXPECT_EQ(ChannelModel::fromJson(QJsonDocument::fromJson(text).object()).fields(), c.fields)
            << c.name;
    }
}

TEST(ChannelModelJson, ReadingRules)
{
    // An unknown word as content_type reads as no type and does not fail. The whole number 8 is
    // accepted as a rating, a null name gets the same default as a missing one, and an unknown key
    // is dropped, so it is not written out again.
    const ChannelModel movie = ChannelModel::fromJson(parse(R"({"content_type":"movie","tmdb_rating":8,
        "cast_json":null,"name":null,"extra":{"x":1}})"));
    EXPECT_EQ(movie.contentType(), std::nullopt);
    EXPECT_EQ(movie.toJson().value("content_type"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(movie.tmdbRating(), 8.0);
    EXPECT_EQ(movie.castJson(), std::nullopt);
    EXPECT_EQ(movie.name(), QStringLiteral("Unknown Channel"));
    EXPECT_FALSE(movie.toJson().contains("extra"));

    EXPECT_EQ(ChannelModel::fromJson(parse(R"({"content_type":"vod"})")).contentType(), ContentType::vod);
}

TEST(ChannelModelJson, PresentValueOfAnotherTypeFailsTheWholeRead)
{
    // Values are not converted to the type a key needs: 2020 is not taken for "2020", "8" for 8,
    // or true for 1. One number among the cast names fails the whole list, and 2.5 is a number but
    // no count of episodes.
    const char* cases[] = {
        R"({"release_year":2020})", R"({"cast_json":["a",1]})",
        R"({"cast_json":"a"})",     R"({"is_favorite":"true"})",
        R"({"episode_count":2.5})", R"({"tmdb_rating":"8"})",
        R"({"content_type":1})",    R"({"id":5})",
        R"({"tmdb_id":true})",
    };
    for (const char* json : cases)
        EXPECT_THROW(ChannelModel::fromJson(parse(json)), JsonReadError) << json;
}

// Kind and id alone decide: an entity and a model with id 1 and the same fields differ, while two
// models with id 1 are equal although one is called A and the other B.
TEST(ChannelEquality, KindAndIdDecide)
{
    const Channel entity(ChannelFields{.id = QStringLiteral("1"), .name = QStringLiteral("A")});
    const ChannelModel model = ChannelModel::fromEntity(entity);
    EXPECT_FALSE(entity == model);
    EXPECT_EQ(model.fields(), entity.fields());
    // Turning the model back restores the kind, so it equals the entity it came from.
    EXPECT_EQ(model.toEntity(), entity);
    EXPECT_EQ(model.toEntity().kind(), Channel::Kind::entity);

    const ChannelModel other(ChannelFields{.id = QStringLiteral("1"), .name = QStringLiteral("B")});
    EXPECT_EQ(model, other);
    // Hashed containers need equal values to hash alike; otherwise the set below could keep both
    // models.
    EXPECT_EQ(qHash(model), qHash(other));

    // A model held as a Channel is still a model.
    const Channel held = other;
    EXPECT_FALSE(held == entity);
    EXPECT_EQ(held, model);

    // The two models are equal, so three values leave two members: the entity and one model.
    const QSet<Channel> set{entity, model, other};
    EXPECT_EQ(set.size(), 2);
    EXPECT_NE(Channel(ChannelFields{.id = QStringLiteral("2")}), entity);
}

TEST(ChannelCopyWith, ReplacesOnlyGivenValuesAndKeepsKind)
{
    // everyField() is already a series, so the type is set to live first; otherwise the copy below
    // would change nothing.
    ChannelFields fields = everyField();
    fields.contentType = ContentType::live;
    const ChannelModel original(fields);

    const ChannelModel copy = original.copyWith(ContentType::series);
    ChannelFields expected = fields;
    expected.contentType = ContentType::series;
    EXPECT_EQ(copy.fields(), expected);
    EXPECT_EQ(original.contentType(), ContentType::live);

    // The arguments are content type, episode count and season count, in that order. One that is
    // left out keeps the old value, as the bare copyWith() at the end shows.
    const Channel counted = Channel(ChannelFields{.id = QStringLiteral("9")}).copyWith(std::nullopt, 3, 1);
    EXPECT_EQ(counted.episodeCount(), 3);
    EXPECT_EQ(counted.seasonCount(), 1);
    EXPECT_EQ(counted.kind(), Channel::Kind::entity);
    EXPECT_EQ(counted.copyWith().fields(), counted.fields());
}

TEST(ChannelImages, TmdbAddressesAndBestPoster)
{
    // The stored paths begin with their own slash, so they follow the size directly: "/t/p/w500"
    // and "/p.jpg" give "/t/p/w500/p.jpg". Posters use the w500 size and backdrops the original
    // one.
    const QString base = QString::fromLatin1(settings::kTmdbImageBase);
    const Channel withTmdb(everyField());
    EXPECT_EQ(withTmdb.tmdbPosterUrl(), base + "/t/p/w500/p.jpg");
    EXPECT_EQ(withTmdb.tmdbBackdropUrl(), base + "/t/p/original/b.jpg");
    EXPECT_EQ(withTmdb.bestPosterUrl(), withTmdb.tmdbPosterUrl());

    // Without a TMDB poster the logo stands in, and with neither there is no poster at all, not an
    // empty text.
    const Channel logoOnly(ChannelFields{.logo = QStringLiteral("http://l/logo.png")});
    EXPECT_EQ(logoOnly.tmdbPosterUrl(), std::nullopt);
    EXPECT_EQ(logoOnly.bestPosterUrl(), QStringLiteral("http://l/logo.png"));
    EXPECT_EQ(Channel().bestPosterUrl(), std::nullopt);
}

// One M3U entry and the type it must get. A nullptr group leaves group-title out of the
// attributes, while "" puts it in as an empty text.
struct KindCase {
    const char* name;
    const char* url;
    const char* group;  // nullptr: no attribute
    ContentType expected;
};

TEST(ChannelModelM3U, ContentTypeRules)
{
    // Series rules are tried first, then film rules, and an entry that meets neither is live. An s
    // followed by two digits marks a series in the name as well as in the address, in either case
    // and even inside a longer run: "News24" holds "s24", so that news channel comes out as a
    // series, while "s1e2" has one digit and does not count. Words match in any case too, so
    // "SERIES", "VOD" and "FILMS" are recognised.
    const KindCase cases[] = {
        {"World News24", "http://h/live/1.ts", nullptr, ContentType::series},  // "s24"
        {"Season Finale", "http://h/1.ts", nullptr, ContentType::series},
        {"Film", "http://h/1.ts", "Cinema Classics", ContentType::vod},
        {"Film", "http://h/movie/u/p/1.mp4", nullptr, ContentType::vod},
        {"BBC One", "http://h/live/1.ts", nullptr, ContentType::live},
        {"Show", "http://h/series/u/p/1.mkv", "Movies", ContentType::series},  // series test first
        {"Show", "http://h/Show.S01E02.mkv", nullptr, ContentType::series},
        {"Show", "http://h/1.ts", "TV Shows", ContentType::series},
        {"Show", "http://h/1.ts", "SERIES | EN", ContentType::series},
        {"Film", "http://h/VOD/1.mp4", nullptr, ContentType::vod},
        {"Film", "http://h/1.ts", "FILMS", ContentType::vod},
        {"Sport s1", "http://h/s1e2.ts", "Sport", ContentType::live},  // one digit is not enough
        {"News", "http://h/episode/1.ts", "", ContentType::series},
        {"Séries TV", "http://h/1.ts", "Séries", ContentType::live},  // "é" is not "e"
        {"Новости", "http://h/фильм/1.ts", "Кино", ContentType::live},
        {"Ciné", "http://h/1.ts", "Ciné Films", ContentType::vod},
    };
    for (const KindCase& c : cases) {
        QHash<QString, QString> attributes;
        if (c.group)
            attributes.insert(QStringLiteral("group-title"), QString::fromUtf8(c.group));
        const auto model =
            ChannelModel::fromM3U(QString::fromUtf8(c.name), QString::fromUtf8(c.url), attributes);
        EXPECT_EQ(model.contentType(), c.expected) << c.name << " " << c.url;

        // Readers that keep UTF-8 get the same record.
        ChannelBuilder builder;
        M3UAttributesUtf8 utf8;
        if (c.group)
            utf8.groupTitle = QUtf8StringView(c.group);
        const auto fromUtf8 =
            ChannelModel::fromM3U(QUtf8StringView(c.name), QUtf8StringView(c.url), utf8, builder);
        // fields() is compared because == would be content with the same kind and id, and the id
        // comes from the address alone.
        EXPECT_EQ(fromUtf8.fields(), model.fields()) << c.name << " " << c.url;
    }
}

TEST(ChannelModelM3U, FieldsAndStableId)
{
    const QHash<QString, QString> attributes{
        {QStringLiteral("group-title"), QStringLiteral("UK News")},
        {QStringLiteral("tvg-logo"), QStringLiteral("http://l/1.png")},
        {QStringLiteral("tvg-id"), QStringLiteral("bbc.uk")},
        {QStringLiteral("tvg-language"), QStringLiteral("English")},
        {QStringLiteral("tvg-country"), QStringLiteral("GB")},
        {QStringLiteral("tvg-name"), QStringLiteral("ignored")},
    };
    const QString url = QStringLiteral("http://example.com/live/1.ts");
    // The name is the first argument, so the tvg-name attribute must leave no trace in the record.
    const ChannelModel model = ChannelModel::fromM3U(u"BBC One", url, attributes);
    ChannelFields expected{
        .id = QStringLiteral("743522781"),  // independently computed hash of the url
        .name = QStringLiteral("BBC One"),
        .url = url,
        .logo = QStringLiteral("http://l/1.png"),
        .group = QStringLiteral("UK News"),
        .tvgId = QStringLiteral("bbc.uk"),
        .language = QStringLiteral("English"),
        .country = QStringLiteral("GB"),
    };
    expected.contentType = ContentType::live;
    EXPECT_EQ(model.fields(), expected);
    EXPECT_EQ(model.kind(), Channel::Kind::model);

    // The id depends only on the address: another name and no attributes still give an equal
    // record, though its fields differ. The id above is written out as a number, so a change of
    // the hash fails there, even though these two reads would go on agreeing with each other.
    const ChannelModel again = ChannelModel::fromM3U(u"Other name", url, {});
    EXPECT_EQ(again, model);
    EXPECT_EQ(again.group(), std::nullopt);
}

TEST(ChannelBuilder, ReuseEmptyVersusNoneViewsAndLargeTexts)
{
    ChannelBuilder builder;
    // Texts come in as UTF-8 and as UTF-16. The logo is set to an empty text, which must stay
    // distinct from a logo that was never set.
    builder.set(ChannelText::id, "1")
        .set(ChannelText::logo, u"")
        .set(ChannelText::group, QStringView(u"Grüße"));
    const Channel first = builder.build();
    EXPECT_EQ(first.logo(), QString(""));
    EXPECT_TRUE(first.has(ChannelText::logo));
    // In UTF-8 ü is C3 BC and ß is C3 9F. The literal is split before the last e because a hex
    // escape takes in every hex digit that follows it, so \x9fe would be read as one number.
    EXPECT_EQ(first.groupUtf8(), QUtf8StringView("Gr\xc3\xbc\xc3\x9f"
                                                 "e"));

    // reset() must also clear the slots that are not set again, or the logo and group of the first
    // record would turn up in the second.
    builder.reset().set(ChannelText::id, std::string_view("2"));
    const Channel second = builder.build();
    EXPECT_EQ(second.logo(), std::nullopt);
    EXPECT_EQ(second.group(), std::nullopt);
    EXPECT_TRUE(second.groupUtf8().isEmpty());
    EXPECT_EQ(first.group(), QStringLiteral("Grüße"));  // earlier records keep their own texts

    // Texts past 64 KiB switch the record to wide offsets.
    ChannelFields big = everyField();
    big.tmdbOverview = QString(70000, u'x');
    // é takes two bytes in UTF-8, so this adds 6,000 bytes and not 3,000; a size counted in
    // characters would come out too small.
    big.description = QString(3000, u'é');
    const Channel wide(big);
    EXPECT_EQ(wide.fields(), big);
    EXPECT_GT(wide.allocationSize(), 70000u);
}

// Borrowed texts are read at build(): each record holds its own copy, mixed with copied texts in
// slot order, and an empty view still marks its slot present.
TEST(ChannelBuilder, BorrowedViewsAreCopiedIntoEachRecord)
{
    // "id-1" takes bytes 0 to 3, "Name" 5 to 8, and the address starts at 10. The builder holds
    // only views of these bytes, so they must exist unchanged until build().
    QByteArray source = "id-1|Name|http://h/1";
    const QUtf8StringView text(source);
    ChannelBuilder builder;
    builder.setView(ChannelText::url, text.sliced(10))
        .set(ChannelText::name, QStringView(u"Copied"))
        .setView(ChannelText::id, text.first(4))
        .setView(ChannelText::logo, QUtf8StringView())
        .setView(ChannelText::group, text.sliced(5, 4));
    const Channel first = builder.build();
    // Nothing else shares this array, so fill() overwrites the very bytes the views point to, and
    // a record that had kept a view would now read as x's.
    source.fill('x');  // the borrowed bytes change after the build
    EXPECT_EQ(first.id(), QStringLiteral("id-1"));
    EXPECT_EQ(first.name(), QStringLiteral("Copied"));
    EXPECT_EQ(first.url(), QStringLiteral("http://h/1"));
    EXPECT_EQ(first.logo(), QString(""));
    EXPECT_EQ(first.group(), QStringLiteral("Name"));
    EXPECT_EQ(first.country(), std::nullopt);

    builder.reset().setView(ChannelText::id, QUtf8StringView("2"));
    const Channel second = builder.build();
    EXPECT_EQ(second.id(), QStringLiteral("2"));
    // The address is not optional: a slot that was never set reads as an empty string, where the
    // logo reads as nullopt.
    EXPECT_EQ(second.url(), QString());
    EXPECT_EQ(second.logo(), std::nullopt);
}

TEST(ChannelRecord, SharesOnCopyAndTravelsInQVariant)
{
    const Channel channel(everyField());
    Channel copy = channel;
    // nameUtf8() points into the record's own storage, so equal addresses show that no text was
    // copied.
    EXPECT_EQ(copy.nameUtf8().data(), channel.nameUtf8().data());  // the same block

    const QVariant variant = QVariant::fromValue(channel);
    EXPECT_EQ(variant.value<Channel>().fields(), everyField());

    Channel moved = std::move(copy);
    EXPECT_EQ(moved.id(), QStringLiteral("42"));
    // A default channel owns no block, hence a size of 0, and its getters must still answer with
    // empty texts. Assigning a filled record to it has to work as well.
    Channel empty;
    EXPECT_EQ(empty.id(), QString());
    EXPECT_EQ(empty.name(), QString());
    EXPECT_EQ(empty.allocationSize(), 0u);
    empty = moved;
    EXPECT_EQ(empty, channel);
}

// A record shared across threads: one thread makes copies of it while another takes and drops
// handles of the same record (a ThreadSanitizer run of this test is the check that the copy does
// not read the count the other thread changes).
TEST(ChannelRecord, CopiesWhileAnotherThreadSharesTheRecord)
{
    const Channel channel(everyField());
    constexpr int rounds = 2000;
    std::thread sharer([&channel] {
        for (int i = 0; i < rounds; ++i) {
            const Channel handle = channel;
            // A failed ASSERT leaves only the lambda and so ends this thread early; the loop in
            // the main thread still runs.
            ASSERT_EQ(handle.nameUtf8().data(), channel.nameUtf8().data());
        }
    });
    for (int i = 0; i < rounds; ++i) {
        // Even without arguments copyWith makes a new block, so the address differs here, whereas
        // a plain copy keeps it.
        const Channel copy = channel.copyWith();
        ASSERT_EQ(copy.fields(), everyField());
        ASSERT_NE(copy.nameUtf8().data(), channel.nameUtf8().data());
    }
    sharer.join();
    EXPECT_EQ(channel.fields(), everyField());
}

}  // namespace

// Lists built item by item from UTF-8 read back as the same lists set whole: empty, non-ASCII,
// an item long enough for a multi-byte length, and two lists whose items interleave with texts.
TEST(ChannelBuilder, ListsFromUtf8ItemsMatchListsSetWhole)
{
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("Ann"), QString(), QStringLiteral("Zoë Ōta")},
        {QString(300, u'x'), QStringLiteral("b")},
    };
    for (const QStringList& list : cases) {
        ChannelBuilder whole;
        whole.set(ChannelText::id, "1").setList(ChannelText::castJson, list);
        whole.setList(ChannelText::genresJson, QStringList{QStringLiteral("Drama")});
        ChannelBuilder items;
        // startList alone makes the list present. The empty case appends nothing and must still
        // give an empty list, not a missing one.
        items.set(ChannelText::id, "1").startList(ChannelText::castJson);
        for (const QString& item : list) {
            // These bytes are gone after this pass and build() comes later, so appendToList has to
            // copy the item at once, unlike setView.
            const QByteArray bytes = item.toUtf8();
            items.appendToList(QUtf8StringView(bytes));
        }
        // Opening the second list ends the first, so "Drama" goes to the genres and not to the
        // cast.
        items.startList(ChannelText::genresJson).appendToList("Drama");
        EXPECT_EQ(items.build().fields(), whole.build().fields()) << list.join(u'|').left(40).toStdString();
    }
}

// A comma text split in one go reads as its pieces trimmed and appended one by one; the texts set
// around it keep their own bytes, however tight its items pack.
TEST(ChannelBuilder, CommaSeparatedListsMatchTheirItemsAppendedAlone)
{
    const QByteArray longItem(300, 'x');
    // Blank pieces drop out, so ",,," and the text of whitespace alone both give an empty list.
    // The hex escapes are UTF-8 for ë, Ō and Ü, letters whose bytes must not be mistaken for
    // commas or spaces.
    const QList<QByteArray> cases = {
        "Ann, Bob",
        " \t\n\r\f\v",
        "a,b,c,d,e,f,g,h",
        ",,,",
        "Drama, ,Action ",
        "\tZo\xC3\xAB \xC5\x8Cta\n,\xC3\x9C",
        longItem + ",b, " + longItem,
        "x",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        ChannelBuilder alone;
        alone.set(ChannelText::id, "1").startList(ChannelText::castJson);
        for (const QByteArray& piece : text.split(',')) {
            // This is the reference the one-go split must match: cut at commas, trim, skip what is
            // empty. "Drama, ,Action " gives Drama and Action.
            if (const QByteArray item = piece.trimmed(); !item.isEmpty())
                alone.appendToList(QUtf8StringView(item));
        }
        // A text and a second list follow the cast, so a wrong length for the first list would
        // show up as damage in its neighbours.
        alone.set(ChannelText::name, "after").startList(ChannelText::genresJson).appendToList("Drama");
        ChannelBuilder together;
        together.set(ChannelText::id, "1").startList(ChannelText::castJson).appendCommaSeparated(text);
        together.set(ChannelText::name, "after").startList(ChannelText::genresJson).appendToList("Drama");
        EXPECT_EQ(together.build().fields(), alone.build().fields());
    }
}
