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
    for (const Case& c : cases)
        EXPECT_EQ(isPlainPlaylistFile(QString::fromLatin1(c.url)), c.plain) << c.url;
}

TEST(CatalogueCacheKeysTest, KeysOfAUserAndAPlaylist)
{
    EXPECT_EQ(catalogueMemoryKey(QStringLiteral("u1")), QStringLiteral("channels_u1"));
    EXPECT_EQ(playlistUrlHash(QString()), QString());
}

}  // namespace
