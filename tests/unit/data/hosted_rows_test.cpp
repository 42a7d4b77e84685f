// The mappings of hosted rows: what a favourite or a guest row must hold to be read, and what a
// malformed one does; and the provider named after a playlist address.
#include "data/repositories/supabase_content_repository.h"
#include "data/services/hosted/content_sync_service.h"

#include "core/error/exceptions.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

// Text that does not parse gives an empty object rather than an error. A typing slip in one of the
// literals below would therefore look like a row with no fields.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

}  // namespace

// A row needs only a text id and a name. The address comes out empty and the logo unset, and the
// favourite flag is set by the mapping, since the row carries no such field.
TEST(HostedRows, FavouriteRows)
{
    const Channel bare =
        SupabaseContentRepository::favoriteFromRow(json(R"({"channel_id":"7","channel_name":"Seven"})"));
    EXPECT_EQ(bare.id(), "7");
    EXPECT_EQ(bare.name(), "Seven");
    EXPECT_EQ(bare.url(), "");
    EXPECT_FALSE(bare.logo());
    EXPECT_TRUE(bare.isFavorite());
    EXPECT_EQ(SupabaseContentRepository::favoriteFromRow(
                  json(R"({"channel_id":"7","channel_name":"S","channel_logo":"l.png"})"))
                  .logo(),
              "l.png");

    // A value of the wrong type is refused, not converted: the number 7 does not pass for the id
    // "7". The logo may be absent, but if present it must be text.
    for (const char* malformed : {R"({"channel_name":"No id"})", R"({"channel_id":"7"})",
                                  R"({"channel_id":7,"channel_name":"Number id"})",
                                  R"({"channel_id":"7","channel_name":"S","channel_logo":3})"}) {
        EXPECT_THROW(SupabaseContentRepository::favoriteFromRow(json(malformed)), JsonReadError) << malformed;
    }
}

TEST(HostedRows, GuestRows)
{
    const Channel movie = SupabaseContentRepository::guestChannelFromRow(
        json(R"({"id":"g1","title":"Film","stream_url":"http://s/1","category":"Drama","content_type":"vod",
                 "tmdb_id":42,"tmdb_rating":7.5,"tmdb_vote_count":100,"tmdb_poster_path":"/p.jpg"})"));
    EXPECT_EQ(movie.contentType(), ContentType::vod);
    EXPECT_EQ(movie.group(), "Drama");
    EXPECT_EQ(movie.tmdbId(), 42);
    EXPECT_EQ(movie.tmdbRating(), 7.5);
    EXPECT_EQ(movie.tmdbVoteCount(), 100);
    EXPECT_EQ(movie.tmdbPosterPath(), "/p.jpg");
    EXPECT_FALSE(movie.isFavorite());
    // A kind other than live or vod is read, and left out of both lists by the caller.
    EXPECT_FALSE(SupabaseContentRepository::guestChannelFromRow(
                     json(R"({"id":"g2","title":"Show","stream_url":"u","content_type":"series"})"))
                     .contentType());

    // An id, a title and a stream address are required. The optional tmdb_id must be a whole
    // number, so both the text "42" and 4.5 are refused where 42 is read.
    for (const char* malformed :
         {R"({"title":"No id","stream_url":"u"})", R"({"id":"g","stream_url":"u"})",
          R"({"id":"g","title":"No url"})", R"({"id":"g","title":"t","stream_url":"u","tmdb_id":"42"})",
          R"({"id":"g","title":"t","stream_url":"u","tmdb_id":4.5})"}) {
        EXPECT_THROW(SupabaseContentRepository::guestChannelFromRow(json(malformed)), JsonReadError)
            << malformed;
    }
}

TEST(ContentSync, ProviderIsTheHostOfThePlaylistAddress)
{
    const QList<std::pair<QString, QString>> cases{
        {"http://line.example.tv:8080/get.php?username=u&password=p", "line.example.tv"},
        {"https://cdn.example.org/list.m3u", "cdn.example.org"},
        {"playlist.m3u", ""},
        {"http://exa mple.com/list", "Unknown"},
    };
    for (const auto& [address, provider] : cases)
        EXPECT_EQ(ContentSyncService::extractProvider(address), provider) << address.toStdString();
}
