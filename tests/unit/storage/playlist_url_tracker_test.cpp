/*
 * Checks how a user's playlist address is remembered and compared: it is saved encrypted among the
 * settings, one per user, and a later address counts as changed when none is stored or the text
 * differs. The tracker shares the fixture storage's settings, so the tests can inspect or spoil
 * its entry through the storage.
 */
#include "local_storage_fixture.h"

#include "support/log_capture.h"

using namespace zuvelo;

namespace {

class PlaylistUrlTrackerTest : public LocalStorageTest {};

TEST_F(PlaylistUrlTrackerTest, TellsFirstSameAndChangedAddressesWithoutLoggingThem)
{
    const QString url = u"http://provider.test/get.php?username=u42&password=pw42&type=m3u_plus"_qs;
    PlaylistUrlTracker tracker = storage.playlistUrlTracker();
    LogCapture log;

    EXPECT_TRUE(tracker.hasM3UUrlChanged(u"42"_qs, url));
    EXPECT_TRUE(log.contains(u"ℹ️ No cached M3U URL found - first time parsing"_qs));

    ASSERT_TRUE(outcomeOf(tracker.saveCachedM3UUrl(u"42"_qs, url)).ok());
    EXPECT_TRUE(log.contains(u"📌 Saved M3U URL for user: 42"_qs));
    EXPECT_FALSE(tracker.hasM3UUrlChanged(u"42"_qs, url));
    EXPECT_TRUE(log.contains(u"✅ M3U URL unchanged - can use cached content"_qs));

    // Only the last character differs, "m3u_plux" for "m3u_plus", so the comparison must cover the
    // whole address.
    QString oneCharOff = url;
    oneCharOff.back() = u'x';
    EXPECT_TRUE(tracker.hasM3UUrlChanged(u"42"_qs, oneCharOff));
    EXPECT_TRUE(log.contains(u"🔄 M3U URL changed!"_qs));
    // Another user's address is separate.
    EXPECT_TRUE(tracker.hasM3UUrlChanged(u"43"_qs, url));

    for (const QString& secret : {url, oneCharOff, u"provider.test"_qs, u"pw42"_qs})
        EXPECT_FALSE(log.all().contains(secret)) << secret.toStdString();

    // Stored under the user's key, encrypted and bound to that key.
    EXPECT_EQ(PlaylistUrlTracker::keyFor(u"42"_qs), u"cached_m3u_url_42"_qs);
    // Reads the setting past the tracker to see the stored form.
    const auto stored = storage.getSetting<QString>(u"cached_m3u_url_42"_qs);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->startsWith(u"zv1:"_qs));
    EXPECT_EQ(tracker.getCachedM3UUrl(u"42"_qs), url);
    EXPECT_FALSE(tracker.getCachedM3UUrl(u"43"_qs).has_value());
}

TEST_F(PlaylistUrlTrackerTest, StoreErrorsReachTheCaller)
{
    // A bool under user 7's key makes the read fail, which must not pass for a changed address.
    ASSERT_TRUE(outcomeOf(storage.saveSetting(u"cached_m3u_url_7"_qs, true)).ok());
    EXPECT_THROW(storage.playlistUrlTracker().hasM3UUrlChanged(u"7"_qs, u"http://x"_qs), std::exception);
}

} // namespace
