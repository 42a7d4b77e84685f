// The settings list, the device list and the feedback form, over settings services the tests
// steer: the texts and colours they derive, and what they do with each answer.
#include "fake_settings_services.h"

#include "presentation/screens/settings/feedback_controller.h"
#include "presentation/screens/settings/my_devices_controller.h"
#include "presentation/screens/settings/settings_controller.h"
#include "support/recording_navigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zuvelo;
using namespace std::chrono_literals;

namespace {

// A raw account row as the services hand it out. Phone and chat id are empty text, not absent, so
// the tests built on it also cover how blanks are treated.
QVariantMap accountRow()
{
    return {
        {"id", "u-1"}, {"email", "ann@example.com"},           {"name", "Ann"},         {"status", "active"},
        {"phone", ""}, {"created_at", "2023-11-01T00:00:00Z"}, {"telegram_chat_id", ""}};
}

// Keeps the row order, so comparing with a list checks both which rows appear and where.
QStringList idsOf(const QVariantList& rows)
{
    QStringList ids;
    for (const QVariant& row : rows)
        ids.append(row.toMap().value("id").toString());
    return ids;
}

// Tests create their controllers as locals that point at these members, so the controllers are
// destroyed before the fakes they use. Accounts, stored values and failures are set on the fake,
// and a controller picks up a changed account on its next reload().
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { services.reset(); }

    FakeSettingsServices services{nullptr};
    RecordingNavigator navigator;
    ManualClock clock;
};

TEST(SettingsRows, AnEmptyPhoneAndAnAbsentCountryShowNoRow)
{
    UserAccount::Fields fields;
    fields.id = "u";
    fields.email = "a@b.c";
    fields.name = "A";
    // The phone is set but empty, and the country is not set at all; both lead to a missing row.
    fields.phone = QString();
    fields.status = "pending";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    fields.createdAt = now;
    const QVariantList rows = SettingsController::accountRowsOf(UserAccount(fields), now);
    EXPECT_EQ(idsOf(rows), (QStringList{"name", "email", "edit", "status", "member_since"}));
    // Index 3 is the status row while phone and country are missing. With both present below, two
    // more rows come before it and it moves to 5.
    EXPECT_EQ(rows[3].toMap().value("valueKey"), "settings.account.pending");

    fields.phone = "+44 1";
    fields.country = "GB";
    fields.status = "active";
    const QVariantList full = SettingsController::accountRowsOf(UserAccount(fields), now);
    EXPECT_EQ(idsOf(full),
              (QStringList{"name", "email", "phone", "country", "edit", "status", "member_since"}));
    EXPECT_EQ(full[2].toMap().value("value"), "+44 1");
    EXPECT_EQ(full[5].toMap().value("valueKey"), "settings.account.active");
}

// Ages are cut down to whole units: 36 hours is 1 day, 45 days is 1 month. 364 days gives 12
// months, which fits months of 30 days (364 / 30 = 12.1); calendar months back from 1 June 2026
// would give 11.
TEST(SettingsRows, MemberSinceCountsWholeDaysMonthsAndYears)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 minutesAgo;
        const char* key;
        int count;
    } cases[] = {
        {10, "settings.account.member_today", -1},     {-60 * 24 * 3, "settings.account.member_today", -1},
        {36 * 60, "settings.account.days_ago", 1},     {29 * 1440, "settings.account.days_ago", 29},
        {45 * 1440, "settings.account.months_ago", 1}, {364 * 1440, "settings.account.months_ago", 12},
        {400 * 1440, "settings.account.years_ago", 1}, {800 * 1440, "settings.account.years_ago", 2},
    };
    for (const auto& c : cases) {
        // A negative minutesAgo puts the joining date in the future, which is still shown as
        // today. For today the count is -1, which has to be in the map, because a missing value
        // would read as 0.
        const QVariantMap since = SettingsController::memberSince(now.addSecs(-c.minutesAgo * 60), now);
        EXPECT_EQ(since.value("valueKey").toString(), c.key) << c.minutesAgo;
        EXPECT_EQ(since.value("count").toInt(), c.count) << c.minutesAgo;
    }
}

TEST(ContentHealth, StatusAndColumnTables)
{
    const auto counts = [](QJsonValue has, int live, int movies, int series) {
        return QJsonObject{{"has_content", has},
                           {"live_channels", live},
                           {"vod_content", movies},
                           {"series_content", series}};
    };
    // 950 films miss the mark of 1000, so one short column is enough for "incomplete" even though
    // the other two exceed theirs.
    EXPECT_EQ(SettingsController::healthStatusOf(counts(true, 120, 950, 600)), "incomplete");
    EXPECT_EQ(SettingsController::healthStatusOf(counts(true, 100, 1000, 500)), "healthy");
    // Text is not accepted as a boolean, so the counts no longer matter.
    EXPECT_EQ(SettingsController::healthStatusOf(counts("true", 100, 1000, 500)), "none");
    // Missing counts are taken as 0, which is incomplete and not "none", since the flag itself is
    // true.
    EXPECT_EQ(SettingsController::healthStatusOf(QJsonObject{{"has_content", true}}), "incomplete");

    // Percentages are cut down and held between 0 and 100: 449 of 500 is 89.8 and shows 89, 120 of
    // 100 shows 100, and -5 shows 0. The tone follows: 90 is already good, 89 and 60 are fair, 40
    // is poor.
    const struct {
        int count, expected, percent;
        const char* tone;
    } columns[] = {{120, 100, 100, "good"}, {950, 1000, 95, "good"}, {600, 500, 100, "good"},
                   {60, 100, 60, "fair"},   {400, 1000, 40, "poor"}, {0, 500, 0, "poor"},
                   {45, 50, 90, "good"},    {449, 500, 89, "fair"},  {-5, 100, 0, "poor"}};
    for (const auto& c : columns) {
        const QVariantMap column = SettingsController::statColumn(c.count, c.expected);
        EXPECT_EQ(column.value("percent").toInt(), c.percent) << c.count << "/" << c.expected;
        EXPECT_EQ(column.value("tone").toString(), c.tone) << c.count << "/" << c.expected;
    }
}

// The type is compared as a whole, ignoring case: "Android TV" is a television but "android tv
// box" falls to the general icon, as does the empty text.
TEST(Devices, IconsByTypeInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Android TV", "tv"}, {"tv", "tv"},           {"iOS", "phone"},      {"Mobile", "phone"},
        {"tablet", "tablet"}, {"Browser", "web"},     {"LINUX", "computer"}, {"desktop", "computer"},
        {"iPad", "devices"},  {"Unknown", "devices"}, {"", "devices"},       {"android tv box", "devices"}};
    for (const auto& [type, icon] : cases)
        EXPECT_EQ(MyDevicesController::deviceIcon(type), icon) << type;
}

// Length is measured after trimming, so nine digits between spaces are too short and ten pass. A
// blank message is reported as required and not as short, and both fields are judged in one call,
// so two errors can come back together.
TEST(Feedback, ValidationOfTrimmedTexts)
{
    const struct {
        const char* subject;
        const char* message;
        const char* subjectError;
        const char* messageError;
    } cases[] = {
        {"Hi", "  123456789  ", "", "feedback.message_short"},
        {"Hi", "1234567890", "", ""},
        {"   ", "1234567890", "feedback.subject_required", ""},
        {"Hi", " \n ", "", "feedback.message_required"},
        {"", "", "feedback.subject_required", "feedback.message_required"},
    };
    for (const auto& c : cases) {
        const QVariantMap errors = FeedbackController::validate(c.subject, c.message);
        EXPECT_EQ(errors.value("subject").toString(), c.subjectError) << c.subject << "|" << c.message;
        EXPECT_EQ(errors.value("message").toString(), c.messageError) << c.subject << "|" << c.message;
    }
    // Ten UTF-16 code units: five characters outside the basic plane.
    EXPECT_EQ(FeedbackController::validate("s", QString::fromUtf8("😀😀😀😀😀")).value("message"), "");
}

TEST_F(SettingsTest, AutoplayIsOnUntilStoredAndAnnouncesEachSavedChangeForOneSecond)
{
    SettingsController settings(&services, &navigator, clock);
    QSignalSpy messages(&settings, &SettingsController::message);
    settings.reload();
    EXPECT_TRUE(settings.autoplay());

    settings.setAutoplay(false);
    EXPECT_EQ(services.storedAutoplay, QVariant(false));
    EXPECT_FALSE(settings.autoplay());
    ASSERT_EQ(messages.count(), 1);
    // The four arguments are text key, kind, display time in milliseconds and detail text.
    EXPECT_EQ(messages[0], (QVariantList{"settings.autoplay_disabled", "success", 1000, QString()}));

    settings.setAutoplay(true);
    EXPECT_EQ(messages.last()[0], "settings.autoplay_enabled");

    // A failed save shows nothing and keeps the stored value.
    services.failing = {"saveAutoplay"};
    // The name in failing picks the service call that fails. No third message follows, and the
    // value stays at the stored true.
    settings.setAutoplay(false);
    EXPECT_TRUE(settings.autoplay());
    EXPECT_EQ(messages.count(), 2);

    // A failed read shows the default.
    services.failing = {"autoplay"};
    // Storing false makes the check meaningful: the true seen after the reload can come from the
    // default but not from storage.
    services.storedAutoplay = false;
    settings.reload();
    EXPECT_TRUE(settings.autoplay());
}

TEST_F(SettingsTest, ProfileIsSavedTrimmedAndReadAgainAndAnEmptyNameIsRefused)
{
    services.account = accountRow();
    SettingsController settings(&services, &navigator, clock);
    settings.reload();
    ASSERT_TRUE(settings.accountLoaded());
    QSignalSpy saved(&settings, &SettingsController::profileSaved);
    QSignalSpy failed(&settings, &SettingsController::profileFailed);

    // A name of blanks is refused before updateProfile is called, while the failure signal still
    // tells the form.
    settings.saveProfile("   ", "1", "GB");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(services.calls.contains("updateProfile"));

    services.calls.clear();
    settings.saveProfile("  Ann Lee ", " +44 ", "  ");
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(services.account.value("name"), "Ann Lee");
    EXPECT_EQ(services.account.value("phone"), "+44");
    EXPECT_EQ(services.account.value("country"), "");  // saved as empty text, and shown as no row
    // calls was cleared just before, so this list is the whole effect of one save: write, read the
    // account back, then check the content again. The profile shown afterwards thus comes from the
    // stored row and not from the form.
    EXPECT_EQ(services.calls, (QStringList{"updateProfile", "currentAccount", "checkContent"}));
    EXPECT_EQ(settings.profile().value("name"), "Ann Lee");
    EXPECT_EQ(idsOf(settings.accountRows()),
              (QStringList{"name", "email", "phone", "edit", "status", "member_since"}));

    services.failing = {"updateProfile"};
    settings.saveProfile("Bea", "", "");
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.last()[0], "Exception: network down");
    EXPECT_EQ(services.account.value("name"), "Ann Lee");
}

TEST_F(SettingsTest, ContentCheckFailureIsNotNoContent)
{
    services.account = accountRow();
    services.counts = {{"has_content", true}, {"live_channels", 120}, {"vod_content", 950}};
    SettingsController settings(&services, &navigator, clock);
    settings.reload();
    EXPECT_EQ(settings.contentState(), "ready");
    EXPECT_EQ(settings.content().value("status"), "incomplete");
    EXPECT_EQ(settings.content().value("series"), 0);

    services.failing = {"checkContent"};
    settings.reload();
    // A failed check keeps the section with status "unknown"; "none" would tell the user that the
    // account is empty.
    EXPECT_EQ(settings.contentState(), "failed");
    EXPECT_EQ(settings.content().value("status"), "unknown");

    // Signed out: neither the account nor the health section.
    services.reset();
    settings.reload();
    EXPECT_FALSE(settings.accountLoaded());
    EXPECT_EQ(settings.contentState(), "absent");
}

// The section counts what the account has on its road: a catalogue downloaded from a panel is
// kept on the device, so its counts are the device's; a parsed playlist's are the cloud copy's.
TEST_F(SettingsTest, ContentCountsFollowTheAccountsRoad)
{
    const auto withPlaylist = [](const char* url) {
        QVariantMap row = accountRow();
        row.insert("credentials", QVariantMap{{"m3u_url", url}});
        return row;
    };
    // Device and cloud disagree: the device holds 300, 180 and 5 items while the cloud says there
    // are none. The numbers shown therefore reveal which source was read.
    services.loaded = {{"live", 300}, {"movies", 180}, {"series", 5}};
    services.counts = {{"has_content", false}};
    // The address carries a user name and password in its query, the form taken for a panel.
    services.account = withPlaylist("http://panel.example/get.php?username=u&password=p&type=m3u_plus");
    SettingsController settings(&services, &navigator, clock);
    settings.reload();
    EXPECT_EQ(settings.contentState(), "ready");
    // A device catalogue gets its own status and is not measured against the expected counts; 180
    // films would otherwise be incomplete.
    EXPECT_EQ(settings.content().value("status"), "device");
    EXPECT_EQ(settings.content().value("live"), 300);
    EXPECT_EQ(settings.content().value("movies"), 180);
    EXPECT_EQ(settings.content().value("series"), 5);
    EXPECT_FALSE(services.calls.contains("checkContent"));

    // Clearing the calls ties the checks below to this second reload. The cloud's has_content of
    // false then gives "none", although the device still holds items.
    services.calls.clear();
    services.account = withPlaylist("http://lists.example/all.m3u");
    settings.reload();
    EXPECT_EQ(settings.content().value("status"), "none");
    EXPECT_TRUE(services.calls.contains("checkContent"));
    EXPECT_FALSE(services.calls.contains("loadedCatalogue"));
}

TEST_F(SettingsTest, EachHealthRunOutcomeHasItsOwnMessage)
{
    SettingsController settings(&services, &navigator, clock);
    QSignalSpy messages(&settings, &SettingsController::message);
    // The pairs hold key and kind alone, so the comparison takes the first two of the four
    // arguments; the detail text is compared on its own.
    const std::pair<HealthRun::Outcome, QVariantList> cases[] = {
        {HealthRun::Outcome::Healthy, {"settings.health.healthy_run", "success"}},
        {HealthRun::Outcome::Issues, {"settings.health.issues_run", "warning"}},
        {HealthRun::Outcome::Skipped, {"settings.health.skipped_run", "info"}},
        {HealthRun::Outcome::Failed, {"settings.health.failed_run", "error"}},
    };
    for (const auto& [outcome, expected] : cases) {
        services.healthOutcome = int(outcome);
        settings.runHealthCheck();
        // The busy flag is down again after all four outcomes, failure included.
        EXPECT_FALSE(settings.healthChecking());
        EXPECT_EQ(messages.last().mid(0, 2), expected);
        EXPECT_EQ(messages.last()[3], "from the check");
    }
}

TEST_F(SettingsTest, TelegramLinkCarriesTheAccountIdAndNeedsASignedInUser)
{
    SettingsController settings(&services, &navigator, clock);
    QSignalSpy messages(&settings, &SettingsController::message);
    // No account has been loaded, so no link is opened and the reason goes out as the detail text.
    settings.linkTelegram();
    EXPECT_TRUE(services.openedLinks.isEmpty());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0], (QVariantList{"settings.telegram.failed", "error", 4000, "Not logged in"}));

    services.account = accountRow();
    settings.reload();
    EXPECT_FALSE(settings.telegramLinked());  // "" is not a chat
    settings.linkTelegram();
    ASSERT_EQ(services.openedLinks.size(), 1);
    EXPECT_TRUE(services.openedLinks[0].toString().endsWith("?start=LINK-u-1"));
    EXPECT_EQ(services.openedLinks[0].scheme(), "https");
    EXPECT_EQ(messages.last()[0], "settings.telegram.opening");

    services.account.insert("telegram_chat_id", "42");
    services.account.insert("telegram_handle", "ann");
    settings.reload();
    EXPECT_TRUE(settings.telegramLinked());
    EXPECT_EQ(settings.telegramHandle(), "ann");
}

TEST_F(SettingsTest, SignOutGoesThroughTheOneRoutineAndOpensTheSignInScreen)
{
    services.account = accountRow();
    SettingsController settings(&services, &navigator, clock);
    settings.reload();
    settings.signOut();
    EXPECT_TRUE(services.calls.contains("signOut"));
    EXPECT_FALSE(settings.accountLoaded());
    ASSERT_EQ(navigator.calls.size(), 1);
    EXPECT_EQ(navigator.calls[0].mode, RecordingNavigator::Mode::Go);
    EXPECT_EQ(navigator.calls[0].location, "/login");

    settings.openPage("/my-devices");
    // A location outside the list's pages is dropped without navigating: the count stays at 2, the
    // sign-in screen plus the device page.
    settings.openPage("/elsewhere");  // only the pages the list leads to
    ASSERT_EQ(navigator.calls.size(), 2);
    EXPECT_EQ(navigator.calls[1].location, "/my-devices");
}

TEST_F(SettingsTest, DeviceListMarksThisDeviceAndTellsAFailureFromAnEmptyList)
{
    services.account = accountRow();
    services.thisDevice = "s-2";
    services.devices = {QVariantMap{{"id", "s-1"},
                                    {"device_type", "Android TV"},
                                    {"manufacturer", "Acme"},
                                    {"model", "Box"},
                                    {"last_activity", "2023-11-14T21:10:00Z"}},
                        QVariantMap{{"id", "s-2"}, {"device_name", "Laptop"}, {"os", "linux"}}};
    clock.set(Clock::TimePoint{std::chrono::seconds{1'700'000'000}});  // 2023-11-14T22:13:20Z
    MyDevicesController devices(&services, clock);
    devices.load();
    ASSERT_EQ(devices.state(), "ready");
    ASSERT_EQ(devices.devices().size(), 2);
    const QVariantMap tv = devices.devices()[0].toMap();
    // The row has no device_name, so the name is put together from manufacturer and model.
    EXPECT_EQ(tv.value("name"), "Acme Box");
    EXPECT_EQ(tv.value("icon"), "tv");
    EXPECT_FALSE(tv.value("current").toBool());
    // From 21:10:00 to 22:13:20 is a little over 63 minutes, cut down to 1 hour.
    EXPECT_EQ(tv.value("lastActiveKey"), "devices.hours_ago");
    EXPECT_EQ(tv.value("lastActiveCount"), 1);
    const QVariantMap laptop = devices.devices()[1].toMap();
    EXPECT_TRUE(laptop.value("current").toBool());
    // The second row has neither a type nor a last activity; both fall back to a value for
    // unknown.
    EXPECT_EQ(laptop.value("type"), "Unknown");
    EXPECT_EQ(laptop.value("lastActiveKey"), "devices.last_unknown");

    services.failing = {"activeDevices"};
    devices.load();
    EXPECT_EQ(devices.state(), "error");
    services.failing.clear();
    // An empty list is a valid answer and stays "ready"; "error" is kept for a read that failed.
    services.devices.clear();
    devices.load();
    EXPECT_EQ(devices.state(), "ready");
    EXPECT_TRUE(devices.devices().isEmpty());
}

TEST_F(SettingsTest, RemovingADeviceReloadsOnSuccessAndKeepsTheListOnFailure)
{
    services.account = accountRow();
    services.devices = {QVariantMap{{"id", "s-1"}, {"device_name", "Phone"}},
                        QVariantMap{{"id", "s-2"}, {"device_name", "Laptop"}}};
    MyDevicesController devices(&services, clock);
    QSignalSpy messages(&devices, &MyDevicesController::message);
    devices.load();

    services.failing = {"removeDevice"};
    devices.remove("s-1", "Phone");
    EXPECT_EQ(devices.devices().size(), 2);
    EXPECT_EQ(messages.last()[0], "devices.remove_failed");

    services.failing.clear();
    devices.remove("s-1", "Phone");
    // The detail text is the name given to remove(), so the message can name the device although
    // its row is gone after the reload.
    EXPECT_EQ(messages.last(), (QVariantList{"devices.removed", "success", 4000, "Phone"}));
    ASSERT_EQ(devices.devices().size(), 1);
    EXPECT_EQ(devices.devices()[0].toMap().value("id"), "s-2");
}

TEST_F(SettingsTest, FeedbackSendsTrimmedTextsWithTheAccountsNameAndAddress)
{
    services.account = accountRow();
    FeedbackController feedback(&services);
    QSignalSpy sent(&feedback, &FeedbackController::submitted);
    QSignalSpy failed(&feedback, &FeedbackController::failed);
    // The account has to be loaded first, because the sender's name and address in the submission
    // come from it.
    feedback.loadUser();
    EXPECT_EQ(feedback.userName(), "Ann");

    // "too short" has nine characters, one below the minimum, so submit() returns false and
    // nothing reaches the service.
    EXPECT_FALSE(feedback.submit("other", "Hi", "too short"));
    EXPECT_TRUE(services.feedback.isEmpty());

    EXPECT_TRUE(feedback.submit("other", "  Hello ", "  It works well  "));
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(services.feedback[0], (QVariant(QVariantMap{{"email", "ann@example.com"},
                                                          {"type", "other"},
                                                          {"message", "It works well"},
                                                          {"name", "Ann"},
                                                          {"subject", "Hello"}})));

    services.failing = {"submitFeedback"};
    // true means that the form was valid and was sent off, not that it arrived; the outcome comes
    // as a signal. After a failure submitting() is false again, so the form is not left busy.
    EXPECT_TRUE(feedback.submit("bug", "Crash", "It crashed twice"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(feedback.submitting());
}

}  // namespace
