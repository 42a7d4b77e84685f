// The welcome screens' controller and the onboarding answers: the guest home's arithmetic, where
// each choice leads, the explore pick handed on, and the exact text the questionnaire stores.
#include "presentation/screens/welcome/onboarding_state.h"
#include "presentation/screens/welcome/welcome_controller.h"
#include "presentation/state/demo_channels_provider.h"
#include "support/recording_navigator.h"
#include "support/task_outcome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

using namespace zuvelo;

namespace {

// Replaces the device and settings side of the controller. Tests set the two switches to steer it,
// and read the counter and the stored texts to see what the controller did.
class FakeEnvironment final : public WelcomeEnvironment {
public:
    bool qrLogin = false;
    bool failWrites = false;
    // A count and not a flag, so that marking the screen twice would show.
    int seenMarks = 0;
    QHash<QString, QString> stored;
    bool requiresQRLogin() const override { return qrLogin; }
    void markWelcomeScreenSeen() override { ++seenMarks; }
    void saveTextSetting(const QString& key, const QString& value) override
    {
        // Throws before the insert, so a failed write leaves the stored settings as they were.
        if (failWrites)
            throw std::runtime_error("disk full");
        stored.insert(key, value);
    }
};

// Returns its rows whatever the limit and never fails; rows must be filled in before the load.
class StaticSource final : public GuestContentSource {
public:
    QJsonArray rows;
    QCoro::Task<QJsonArray> fetchActiveRows(int) override
    {
        QJsonArray out = rows;
        co_return out;
    }
};

// The order of the members matters. The provider takes the address of source, and the controller
// is built from the provider, the navigator and env, so each must exist before the one that uses
// it. Destruction runs in reverse, so the controller goes first.
struct Fixture {
    StaticSource source;
    DemoChannelsProvider provider{&source};
    RecordingNavigator navigator;
    FakeEnvironment env;
    WelcomeController controller{provider, navigator, env};
};

}  // namespace

// The opacity starts at 0.5 and rises in a straight line: offset 30 adds 0.19 and 75 adds 0.475,
// the same slope. At 79 the line would just pass 1 and is capped there. A negative offset, as when
// the page is pulled down, stays at 0.5.
TEST(GuestHomeArithmetic, HeaderOpacityStaysWithinOne)
{
    const std::pair<double, double> cases[] = {{-40, 0.5}, {0, 0.5},   {30, 0.69}, {75, 0.975},
                                               {79, 1.0},  {150, 1.0}, {5000, 1.0}};
    for (const auto& [offset, opacity] : cases)
        EXPECT_NEAR(WelcomeController::headerOpacity(offset), opacity, 0.001) << offset;
}

// The top is measured from the start of the content, not of the window, and -1 means that no
// scrolling is needed. Otherwise the target leaves 50 below the item or 20 between it and the
// header.
TEST(GuestHomeArithmetic, EnsureVisibleClearsHeaderAndBottomEdge)
{
    struct Case {
        double top, height, offset, viewport, extent, target;
    };
    // In the third case the item's top shows at 480 - 450 = 30, under the header. The fourth would
    // ask for 700 + 265 - 600 + 50 = 415 but can scroll only 200, and the fifth for 50 - 70 - 20 =
    // -40, which becomes 0.
    const Case cases[] = {
        {480, 170, 0, 800, 1200, -1},     // fully shown: no move
        {480, 170, 0, 600, 1200, 100},    // below the bottom edge: 480 + 170 - 600 + 50
        {480, 170, 450, 600, 1200, 390},  // under the 70-high header: 480 - 70 - 20
        {700, 265, 0, 600, 200, 200},     // clamped to the scroll extent
        {50, 100, 40, 600, 1200, 0},      // clamped at the top
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            WelcomeController::ensureVisibleTarget(c.top, c.height, c.offset, c.viewport, c.extent), c.target)
            << c.top << " at " << c.offset;
}

// The next page is the current one plus one, wrapped at the number of films or at five, whichever
// is smaller. With 9 films page 4 goes back to 0. With no films there is nothing to wrap by, and
// the answer is 0.
TEST(GuestHomeArithmetic, HeroTimerWrapsOverAtMostFivePages)
{
    const std::tuple<int, int, int> cases[] = {{0, 3, 1}, {2, 3, 0}, {0, 1, 0},
                                               {4, 9, 0}, {3, 9, 4}, {0, 0, 0}};
    for (const auto& [current, movies, next] : cases)
        EXPECT_EQ(WelcomeController::nextHeroPage(current, movies), next) << current << "/" << movies;
}

TEST(WelcomeChoices, LeadWhereEachScreenSays)
{
    Fixture f;
    f.controller.signIn();
    // From here the same signIn() leads to the pairing screen instead of the login form, so the
    // switch must be read at each call and not once at construction.
    f.env.qrLogin = true;
    f.controller.signIn();
    f.controller.showSignInQR();
    f.controller.continueAsGuest();
    f.controller.navigateToAuth();
    using M = RecordingNavigator::Mode;
    // One entry for each call above, in the same order; a changed call needs its entry changed
    // here too.
    const QList<std::pair<M, QString>> expected{{M::Push, "/login"},
                                                {M::Go, "/tv-pairing"},
                                                {M::Go, "/tv-pairing"},
                                                {M::Go, "/home"},
                                                {M::Push, "/auth/unified-signup"}};
    // Has to stop on a difference, since the loop indexes both lists by the same number.
    ASSERT_EQ(f.navigator.calls.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.navigator.calls[i].mode, expected[i].first) << i;
        EXPECT_EQ(f.navigator.calls[i].location, expected[i].second) << i;
    }
    // Five choices were made, but the welcome screen is marked as seen just once among them.
    EXPECT_EQ(f.env.seenMarks, 1);
}

TEST(WelcomeChoices, ExploreHandsOnOnePickOrTheQuickStart)
{
    Fixture f;
    for (int i = 0; i < 12; ++i)
        f.source.rows.append(QJsonObject{{"id", QString::number(i)},
                                         {"title", "T"},
                                         {"stream_url", "u"},
                                         {"category", i < 6 ? "Sports" : "Cooking"},
                                         {"content_type", "live"}});
    ASSERT_TRUE(outcomeOf(f.provider.loadGuestContent()).ok());
    f.provider.seedRandom(3);
    const QList<Channel> expected = f.provider.exploreChannels();
    // Drawing the expected pick has moved the generator on. The same seed puts it back, so a
    // controller that draws once gets the same list, while one that drew a first time only to test
    // for emptiness would hand on another.
    f.provider.seedRandom(3);
    f.controller.navigateToExplore();
    ASSERT_EQ(f.navigator.calls.size(), 1);
    EXPECT_EQ(f.navigator.calls[0].location, "/explore");
    const QVariantMap extra = f.navigator.calls[0].extra.toMap();
    EXPECT_EQ(extra.value("initialIndex").toInt(), 0);
    const auto handed = extra.value("channels").value<QList<Channel>>();
    EXPECT_EQ(handed, expected);  // the list tested is the list shown: one draw
    EXPECT_EQ(f.env.seenMarks, 1);

    // Without guest items the pick is empty and so is the quick start.
    Fixture empty;
    // An empty list does not hold the navigation back: the call is recorded all the same, with no
    // channels in it.
    empty.controller.navigateToExplore();
    EXPECT_TRUE(empty.navigator.calls[0].extra.toMap().value("channels").value<QList<Channel>>().isEmpty());
}

TEST(WelcomeChoices, GuestHomeOpensThePlayerWithTheItemItself)
{
    Fixture f;
    f.source.rows = {
        QJsonObject{{"id", "c"}, {"title", "Chan"}, {"stream_url", "u1"}, {"content_type", "live"}},
        QJsonObject{{"id", "m"},
                    {"title", "Film"},
                    {"stream_url", "u2"},
                    {"content_type", "vod"},
                    {"tmdb_rating", 8}}};
    // The spy must exist before the load starts, or a signal sent during loadGuestHome() itself
    // would be missed.
    QSignalSpy loaded(&f.controller, &WelcomeController::guestContentLoaded);
    f.controller.loadGuestHome();
    // Accepts both orders: the signal has already come, or it comes within two seconds. Calling
    // wait() alone would time out in the first case, as it looks only for a new signal.
    ASSERT_TRUE(loaded.count() == 1 || loaded.wait(2000));
    ASSERT_EQ(f.controller.guestMovies().size(), 1);
    // The rating reaches the screen as text with one decimal, so the 8 in the row reads "8.0".
    EXPECT_EQ(f.controller.guestMovies()[0].toMap().value("rating"), "8.0");
    // Films and channels have separate indexes, so 0 means item "m" here and item "c" in the next
    // call.
    f.controller.openGuestMovie(0);
    f.controller.openGuestChannel(0);
    f.controller.openGuestChannel(5);  // out of range: nothing
    ASSERT_EQ(f.navigator.calls.size(), 2);
    EXPECT_EQ(f.navigator.calls[0].location, "/player");
    EXPECT_EQ(f.navigator.calls[0].extra.value<Channel>().id(), "m");
    EXPECT_EQ(f.navigator.calls[1].extra.value<Channel>().id(), "c");
}

// Languages keep the order in which they were chosen. French goes on, off and on again, so it ends
// up behind English. The region is a single choice: Asia replaces Europe, and choosing Asia once
// more clears it to null.
TEST(Onboarding, SelectionOrderAndTheStoredText)
{
    OnboardingState answers;
    answers.toggleLanguage("French");
    answers.toggleLanguage("English");
    answers.toggleLanguage("French");
    answers.toggleLanguage("French");
    answers.toggleContentType("Movies");
    answers.toggleRegion("Europe");
    answers.toggleRegion("Asia");
    answers.setHdOnly(true);
    // Compares the exact text, so the order of the keys is part of the check. QJsonObject keeps
    // its keys sorted, which would put contentTypes before languages, so this text cannot come
    // from writing out such an object.
    EXPECT_EQ(answers.answersJson(),
              R"({"languages":["English","French"],"contentTypes":["Movies"],"favoriteGenres":[],)"
              R"("region":"Asia","country":null,"hdOnly":true,"onboardingCompleted":true})");
    answers.toggleRegion("Asia");
    answers.setHdOnly(false);
    EXPECT_EQ(answers.answersJson(),
              R"({"languages":["English","French"],"contentTypes":["Movies"],"favoriteGenres":[],)"
              R"("region":null,"country":null,"hdOnly":false,"onboardingCompleted":true})");
    // Skipping still counts as completed, and it selects all three content types but no language.
    EXPECT_EQ(OnboardingState::skippedJson(),
              R"({"languages":[],"contentTypes":["Live TV","Movies","Series"],"favoriteGenres":[],)"
              R"("region":null,"country":null,"hdOnly":false,"onboardingCompleted":true})");
}

TEST(Onboarding, OnlyTheLanguageAndTypePagesBlock)
{
    OnboardingState answers;
    // Changes only the page; the answers carry over from call to call, so each expectation depends
    // on the toggles made before it.
    const auto canProceedOn = [&](int page) {
        answers.setCurrentPage(page);
        return answers.canProceed();
    };
    EXPECT_TRUE(canProceedOn(0));
    EXPECT_FALSE(canProceedOn(1));
    answers.toggleLanguage("Hindi");
    EXPECT_TRUE(canProceedOn(1));
    // Taking back the only language blocks the page again: what counts is the present selection,
    // not that one was ever made.
    answers.toggleLanguage("Hindi");
    EXPECT_FALSE(canProceedOn(1));
    EXPECT_FALSE(canProceedOn(2));
    answers.toggleContentType("News");
    EXPECT_TRUE(canProceedOn(2));
    EXPECT_TRUE(canProceedOn(3));
    EXPECT_TRUE(canProceedOn(4));
}

// A failed write must be reported once and must not lead on to the home screen. The same
// controller can then save again, and only that success navigates.
TEST(Onboarding, AFailedWriteStaysAndSaysSo)
{
    Fixture f;
    QSignalSpy failed(&f.controller, &WelcomeController::preferencesSaveFailed);
    f.env.failWrites = true;
    EXPECT_FALSE(f.controller.saveUserPreferences(OnboardingState::skippedJson()));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(f.navigator.calls.isEmpty());
    f.env.failWrites = false;
    // The text is stored as handed over, without being checked for the expected answers.
    EXPECT_TRUE(f.controller.saveUserPreferences("{}"));
    EXPECT_EQ(f.env.stored.value("userPreferences"), "{}");
    ASSERT_EQ(f.navigator.calls.size(), 1);
    EXPECT_EQ(f.navigator.calls[0].location, "/home");
}
