/*
 * Checks how the catalogue caches are keyed: which addresses count as plain playlist files, which
 * memory key a user gets, and which hash stands for an account's playlist. The functions under
 * test are called directly on strings and credentials, with no store or event loop. Since stored
 * entries are found again by these keys, a change in a result here would leave existing caches
 * unmatched.
 */
#include "data/datasources/local/catalogue_cache_keys.h"

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

TEST(CatalogueCacheKeysTest, APlainPlaylistFileIsAnM3uPathWithoutAnAccountInItsQuery)
{
    struct Case {
        const char* url;
        bool plain;
    };
    // The path must end in .m3u or .m3u8, in either letter case, and the query must not hold both
    // username and password. So all.m3u?username=u passes, and adding &password=p makes it fail.
    // In download?file=all.m3u the ending stands only in the query, which does not count.
    const Case cases[] = {
        {"http://lists.test/all.m3u", true},
        {"https://lists.test/a/b/ALL.M3U8", true},
        {"http://lists.test/all.m3u?token=abc", true},
        // One of the two account fields is no account.
        {"http://lists.test/all.m3u?username=u", true},
        // A panel's export, whatever its path says.
        {"http://panel.test/get.php?username=u&password=p&type=m3u_plus", false},
        {"http://panel.test/all.m3u?username=u&password=p", false},
        {"http://panel.test/get.php?type=m3u", false},
        {"http://lists.test/all.m3u.txt", false},
        {"http://lists.test/download?file=all.m3u", false},
        {"", false},
    };
    // EXPECT lets the remaining rows run, and the streamed address names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(isPlainPlaylistFile(QString::fromLatin1(c.url)), c.plain) << c.url;
}

TEST(CatalogueCacheKeysTest, KeysOfAUserAndAPlaylist)
{
    EXPECT_EQ(catalogueMemoryKey(QStringLiteral("u1")), QStringLiteral("channels_u1"));
    // No address gives an empty hash, not the hash of an empty text.
    EXPECT_EQ(playlistUrlHash(QString()), QString());
}

// The playlist an account's caches are of: its address when it has one (the key caches stored
// before keep), else its whole Xtream Codes account, the password kept in no readable form.
TEST(CatalogueCacheKeysTest, APlaylistIsItsAddressOrItsWholeXtreamAccount)
{
    // Leaves the address unset, so the hash has to come from the Xtream account.
    const auto xtream = [](const char* server, const char* user, const char* password) {
        return UserCredentials(UserCredentials::Fields{
            .xtreamCodes = XtreamCodes(QString::fromLatin1(server), QString::fromLatin1(user),
                                       QString::fromLatin1(password))});
    };
    const QString address = QStringLiteral("http://panel.test/get.php?username=u&password=p");
    // Both are set and name different servers; the equality below would break if the account had
    // any part in the hash.
    const QString withAddress = playlistIdentityHash(UserCredentials(UserCredentials::Fields{
        .m3uUrl = address, .xtreamCodes = XtreamCodes("http://other.test", "x", "y")}));
    EXPECT_EQ(withAddress, playlistUrlHash(address));
    // With neither an address nor an account there is no identity, and a null address counts as
    // none.
    EXPECT_EQ(playlistIdentityHash(UserCredentials(UserCredentials::Fields{})), QString());
    EXPECT_EQ(playlistIdentityHash(UserCredentials(UserCredentials::Fields{.m3uUrl = QString()})), QString());

    const QString base = playlistIdentityHash(xtream("http://panel.test", "demo", "demo123"));
    EXPECT_EQ(base, playlistIdentityHash(xtream("http://panel.test", "demo", "demo123")));  // stable
    EXPECT_FALSE(base.isEmpty());
    EXPECT_FALSE(base.contains(QStringLiteral("demo123")));
    EXPECT_EQ(base, base.toLower());
    // The first three rows each change one part of the base account: server, user name, then
    // password.
    const QString others[] = {
        playlistIdentityHash(xtream("http://panel2.test", "demo", "demo123")),
        playlistIdentityHash(xtream("http://panel.test", "other", "demo123")),
        playlistIdentityHash(xtream("http://panel.test", "demo", "changed")),
        // The parts' borders count: "demo" + "1" is not "demo1" + "".
        playlistIdentityHash(xtream("http://panel.test", "demo1", "23")),
        playlistIdentityHash(xtream("http://panel.test", "", "")),
    };
    for (const QString& other : others)
        EXPECT_NE(other, base);
    // Joined without a border, "demo1" + "23" and "demo" + "123" are both "demo123", so only a
    // hash that marks where each part ends tells them apart.
    EXPECT_NE(others[3], playlistIdentityHash(xtream("http://panel.test", "demo", "123")));
}

}  // namespace
