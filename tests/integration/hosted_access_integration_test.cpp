// Who may touch which rows, and what malformed or hostile queries get: row-level security as
// the development stack enforces it, and the table layer's refusals.
#include "devstack_support.h"

#include "platform/hosted/hosted_error.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

// Puts three clients, for Alice, Bob and a caller who never signs in, against the development
// stack and checks which rows each can reach by table query, procedure call and raw request.
// Set-up signs up both users and gives Alice one favorite and one playlist, and the tests then try
// to read, change or remove them as someone else, or with hostile input as Alice herself. A
// refusal alone is not taken as proof: each test also reads Alice's rows back through her own
// session to show that nothing changed.
class HostedAccessTest : public ::testing::Test {
protected:
    // Sign-up comes first because the inserts need Alice's session and the id it returns. Bob is
    // given no rows, so an unfiltered read of favorites as Bob has to come back empty.
    void SetUp() override
    {
        alice = createUser(*aliceClient, "alice").user.id;
        bob = createUser(*bobClient, "bob").user.id;
        await(aliceClient->from("favorites")
                  .insert(QJsonObject{{"user_id", alice}, {"channel_id", "a1"}, {"channel_name", "Alice's"}})
                  .execute());
        await(
            aliceClient->from("user_playlists")
                .insert(QJsonObject{
                    {"user_id", alice}, {"channel_id", "p1"}, {"title", "Secret"}, {"content_type", "live"}})
                .execute());
    }

    // Counts as Alice, since no other client can see her rows. A reply without a count becomes -1,
    // which fails a comparison with 1 and cannot be mistaken for an empty table.
    qint64 aliceFavorites() const
    {
        return await(aliceClient->from("favorites")
                         .select("channel_name")
                         .eq("user_id", alice)
                         .exactCount()
                         .execute())
            .count.value_or(-1);
    }

    // Members are built in this order and destroyed in reverse, so each store exists before its
    // client and outlives it. A session is saved under one fixed key, so clients sharing a store
    // would also share a sign-in.
    MemorySecretStore aliceStore, bobStore, anonStore;
    std::unique_ptr<HostedBackendClient> aliceClient = makeClient(aliceStore);
    std::unique_ptr<HostedBackendClient> bobClient = makeClient(bobStore);
    std::unique_ptr<HostedBackendClient> anonClient = makeClient(anonStore);
    QString alice, bob;
};

// Refusal takes two forms here. Rows that belong to someone else are filtered out, giving an empty
// success, while a new or changed row that would belong to someone else is an error with status
// 403.
TEST_F(HostedAccessTest, OneUserCanNeitherReadNorWriteAnothersRows)
{
    for (const char* table : {"favorites", "user_playlists", "users"}) {
        // The account table keeps its owner in id, the other two in user_id.
        const QString key = QString::fromLatin1(table) == "users" ? "id" : "user_id";
        EXPECT_TRUE(await(bobClient->from(table).select("*").eq(key, alice).execute()).rows.isEmpty())
            << table;
    }
    // Bob's own account row is the only one he sees, even unfiltered.
    EXPECT_TRUE(await(bobClient->from("favorites").select("*").execute()).rows.isEmpty());

    // Writes aimed at Alice's rows touch nothing; a row claiming her id is refused.
    EXPECT_TRUE(await(bobClient->from("favorites")
                          .update(QJsonObject{{"channel_name", "hijacked"}})
                          .eq("user_id", alice)
                          .select("*")
                          .execute())
                    .rows.isEmpty());
    // The select after the write asks for the affected rows, so an empty list means that the
    // delete matched none.
    EXPECT_TRUE(await(bobClient->from("favorites").remove().eq("user_id", alice).select("*").execute())
                    .rows.isEmpty());
    // An insert has no existing row to hide, so only the check on the new row can stop it, and
    // that check reports an error.
    const HostedError spoofed = errorOf(
        bobClient->from("favorites")
            .insert(QJsonObject{{"user_id", alice}, {"channel_id", "b1"}, {"channel_name", "planted"}})
            .execute());
    EXPECT_EQ(spoofed.status(), 403);
    EXPECT_EQ(spoofed.code(), "42501");
    // Moving one's own row to another user is refused too.
    await(bobClient->from("favorites")
              .insert(QJsonObject{{"user_id", bob}, {"channel_id", "b2"}, {"channel_name", "Bob's"}})
              .execute());
    // Bob's row b2 must exist for this to test anything: without it the filter would match no row
    // and the update would succeed with nothing to do.
    EXPECT_EQ(
        errorOf(
            bobClient->from("favorites").update(QJsonObject{{"user_id", alice}}).eq("user_id", bob).execute())
            .status(),
        403);

    // A count of 1 rules out the delete, the planted row and the moved row, any of which would
    // give 0 or 2. The name check below rules out the update.
    EXPECT_EQ(aliceFavorites(), 1);
    EXPECT_EQ(await(aliceClient->from("favorites").select("channel_name").eq("user_id", alice).single())
                  .value("channel_name")
                  .toString(),
              "Alice's");

    // Procedures refuse another user's id.
    const HostedError procedure =
        errorOf(bobClient->rpc("get_user_series_hierarchy", QJsonObject{{"p_user_id", alice}}));
    EXPECT_EQ(procedure.status(), 403);
}

TEST_F(HostedAccessTest, AnonymousCallersReadOnlyThePublicTables)
{
    for (const char* table : {"users", "favorites", "user_playlists", "watch_history", "series_metadata"})
        EXPECT_TRUE(await(anonClient->from(table).select("*").execute()).rows.isEmpty()) << table;
    // The same kind of insert gives Bob 403; 401 marks a caller who is not signed in at all.
    EXPECT_EQ(errorOf(anonClient->from("favorites")
                          .insert(QJsonObject{{"user_id", alice}, {"channel_id", "x"}, {"channel_name", "x"}})
                          .execute())
                  .status(),
              401);
    // Unlike the insert, a delete without a session is no error; it just finds no rows.
    EXPECT_TRUE(await(anonClient->from("favorites").remove().eq("user_id", alice).select("*").execute())
                    .rows.isEmpty());
    EXPECT_EQ(aliceFavorites(), 1);

    const QJsonArray guest =
        await(anonClient->from("guest_content").select("*").eq("is_active", true).order("category").execute())
            .rows;
    // A lower bound, so the stack may hold more guest rows without breaking the test.
    EXPECT_GE(guest.size(), 3);
    // The limit leaves maybeSingle() at most one row. Its result is dereferenced at once, so the
    // stack needs an android row.
    EXPECT_EQ(await(anonClient->from("app_versions")
                        .select("*")
                        .eq("platform", "android")
                        .order("created_at")
                        .limit(1)
                        .maybeSingle())
                  ->value("min_build_number")
                  .toInt(),
              1);
    EXPECT_EQ(errorOf(anonClient->rpc("search_user_content",
                                      QJsonObject{{"p_user_id", alice}, {"p_search_query", "s"}}))
                  .status(),
              401);
}

// Tries three ways in: values passed through the query builder, raw query strings that bypass it,
// and column names in a posted body.
TEST_F(HostedAccessTest, InjectionAttemptsAreRefusedOrMatchedLiterallyAndChangeNothing)
{
    // No favorite has such a name, so a literal match finds nothing. If "' or '1'='1" widened the
    // condition instead, Alice's own row would come back, as her session may see it.
    const QStringList hostileValues = {"x'); delete from favorites; --", "' or '1'='1", "a\"b\\c", "%' --"};
    for (const QString& value : hostileValues) {
        EXPECT_TRUE(await(aliceClient->from("favorites").select("*").eq("channel_name", value).execute())
                        .rows.isEmpty())
            << qPrintable(value);
        // In a list, a quote, comma or parenthesis inside a value could end the item early, so the
        // same values are tried there too.
        EXPECT_TRUE(
            await(aliceClient->from("favorites").select("*").in("channel_name", {value, "y"}).execute())
                .rows.isEmpty());
    }
    // A value that is not of the column's type is refused, not pasted.
    EXPECT_EQ(
        errorOf(aliceClient->from("favorites").select("*").eq("user_id", "1 or 1=1").execute()).status(),
        400);

    struct Raw {
        const char* name;
        QString query;
        QString code;
    };
    // The code tells where a query stopped. "id=1" has no operator before a dot and fails while
    // being parsed, with PGRST100; "select=password" is well formed and fails only when the column
    // is looked up, with 42703. Percent escapes are decoded by the server, so "id%3B--" arrives as
    // "id;--".
    const QList<Raw> refused = {
        {"column in select", "/rest/v1/favorites?select=id;delete%20from%20favorites", "PGRST100"},
        {"quoted column", "/rest/v1/favorites?select=%22id%22%20from%20favorites--", "PGRST100"},
        {"unknown column", "/rest/v1/favorites?select=password", "42703"},
        {"filter column", "/rest/v1/favorites?id%3B--=eq.1", "PGRST100"},
        {"unknown operator", "/rest/v1/favorites?id=drop.1", "PGRST100"},
        {"missing operator", "/rest/v1/favorites?id=1", "PGRST100"},
        {"order", "/rest/v1/favorites?order=id;drop%20table%20favorites", "PGRST100"},
        {"or group", "/rest/v1/favorites?or=(id.eq.1);drop", "PGRST100"},
        {"unclosed in", "/rest/v1/favorites?id=in.(1,2", "PGRST100"},
        {"is with a value", "/rest/v1/favorites?id=is.1;drop", "PGRST100"},
        {"limit", "/rest/v1/favorites?limit=1;drop", "PGRST100"},
        {"embedded unknown table", "/rest/v1/favorites?select=*,pg_user(*)", "PGRST200"},
        {"conflict target", "/rest/v1/favorites?on_conflict=id)%20do%20nothing;--", "PGRST204"},
    };
    // With Alice's token her rows are within reach, so a refusal comes from the query's form and
    // not from missing access.
    const QByteArray bearer = "Bearer " + aliceClient->auth().currentSession()->accessToken.toUtf8();
    for (const auto& r : refused) {
        const RawReply reply = rawRequest("GET", r.query, {}, {{"Authorization", bearer}});
        EXPECT_EQ(reply.status, 400) << r.name;
        EXPECT_EQ(reply.json.object().value("code").toString(), r.code) << r.name;
        EXPECT_TRUE(reply.json.object().contains("message")) << r.name;
    }
    // Column names in a written body are checked too.
    const RawReply body = rawRequest("POST", "/rest/v1/favorites",
                                     QJsonDocument(QJsonObject{{"user_id", alice},
                                                               {"channel_id", "z"},
                                                               {"channel_name", "z"},
                                                               {"x\"); drop table favorites; --", 1}})
                                         .toJson(),
                                     {{"Authorization", bearer}});
    // The first three fields are valid, which leaves the hostile key as the reason for the
    // refusal.
    EXPECT_EQ(body.status, 400);
    EXPECT_EQ(body.json.object().value("code").toString(), "PGRST204");
    // Deletes and updates without a filter are refused rather than applied to every row.
    EXPECT_EQ(rawRequest("DELETE", "/rest/v1/favorites", {}, {{"Authorization", bearer}}).status, 400);

    EXPECT_EQ(aliceFavorites(), 1);
    EXPECT_EQ(await(aliceClient->from("user_playlists").select("title").eq("user_id", alice).single())
                  .value("title")
                  .toString(),
              "Secret");
}

}  // namespace
