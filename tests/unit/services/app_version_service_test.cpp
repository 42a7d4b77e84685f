/*
 * Checks how AppVersionService turns a version row and the running build number into an update
 * notice, and which address that notice may open. The service gets its row from a callable, so
 * check() passes in a coroutine that returns a prepared row and no database is involved. An empty
 * result means that nothing is shown, which is also the expected outcome when the row is absent or
 * malformed or the query throws.
 */
#include "services/app_version_service.h"

#include "support/log_capture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuvelo;

namespace {

// Text that does not parse gives an empty object instead of an error, so a typing mistake in a row
// looks like a row without fields.
QJsonObject row(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

std::optional<VersionCheckResult> check(const char* build, std::optional<QJsonObject> versionRow,
                                        QString* askedPlatform = nullptr)
{
    // A lambda coroutine reads its captures from the closure, not from its own frame, so the
    // service must stay alive until waitFor returns. That also makes askedPlatform ready to read
    // once check() is back.
    AppVersionService service(
        [versionRow, askedPlatform](QString platform) -> QCoro::Task<std::optional<QJsonObject>> {
            if (askedPlatform)
                *askedPlatform = platform;
            co_return versionRow;
        },
        {QStringLiteral("1.2.3"), QString::fromLatin1(build)}, QStringLiteral("linux"));
    return QCoro::waitFor(service.checkVersion());
}

// With shown false, the test returns before it looks at required and message, so their values in
// such rows do not matter.
struct Case {
    const char* build;
    const char* row;
    bool shown;
    bool required;
    const char* message;
};

class VersionDecision : public ::testing::TestWithParam<Case> {};

// With a minimum of 41 and a latest of 50, build 40 is below the minimum and must update, 45 lies
// between and gets an optional notice unless force_update is true, and 50 is current and sees
// nothing.
TEST_P(VersionDecision, FollowsTheRowsBuildNumbers)
{
    const Case c = GetParam();
    const auto result = check(c.build, row(c.row));
    // Has to be fatal, since the lines below dereference the result.
    ASSERT_EQ(result.has_value(), c.shown);
    if (!c.shown)
        return;
    EXPECT_EQ(result->isRequired, c.required);
    EXPECT_EQ(result->updateMessage, QString::fromUtf8(c.message));
    EXPECT_EQ(result->currentVersion, QStringLiteral("1.2.3"));
    EXPECT_EQ(result->latestVersion, QStringLiteral("2.0"));
}

constexpr auto kBase =
    R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50)";

// A row's update_message replaces the default text, and a null force_update counts as not forced.
// The last two rows use build 45, which does get a notice with well-formed numbers, so the empty
// result comes from the null and from the "41" given as a string.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionDecision,
    ::testing::Values(
        Case{"40",
             R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50})",
             true, true, "This version is no longer supported. Please update to continue using the app."},
        Case{
            "40",
            R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50,"update_message":"Go"})",
            true, true, "Go"},
        Case{
            "45",
            R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50,"force_update":true})",
            true, true, "A critical update is available. Please update to continue."},
        Case{
            "45",
            R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50,"force_update":null})",
            true, false, "A new version is available with improvements and bug fixes."},
        Case{"50",
             R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":50})",
             false, false, ""},
        // A broken row fails the check, which shows nothing.
        Case{
            "45",
            R"({"min_version":"1.0","min_build_number":41,"latest_version":"2.0","latest_build_number":null})",
            false, false, ""},
        Case{
            "45",
            R"({"min_version":"1.0","min_build_number":"41","latest_version":"2.0","latest_build_number":50})",
            false, false, ""}));

TEST(AppVersionService, NoRowOrBadBuildOrFailingQueryShowsNothing)
{
    QString platform;
    LogCapture log;
    EXPECT_FALSE(check("45", std::nullopt, &platform));
    EXPECT_EQ(platform, QStringLiteral("linux"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("⚠️ No version info found in database, allowing app to run")));
    EXPECT_FALSE(check("4x", row(kBase)));

    AppVersionService failing(
        [](QString) -> QCoro::Task<std::optional<QJsonObject>> {
            throw std::runtime_error("offline");
            // Never reached, but a co_ keyword is what makes this lambda a coroutine. Without it
            // the exception would leave the call itself instead of being stored in the task and
            // rethrown when awaited.
            co_return std::nullopt;
        },
        {QStringLiteral("1"), QStringLiteral("1")}, QStringLiteral("linux"));
    // waitFor would rethrow an exception that escaped checkVersion, so reaching the expectation
    // shows it was handled inside.
    EXPECT_FALSE(QCoro::waitFor(failing.checkVersion()));
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Error checking version: offline")));
}

TEST(AppVersionService, UpdateAddressPrefersTheRowAndOpensOnlyHttps)
{
    const QString store = QStringLiteral("https://store.example/zuvelo");
    VersionCheckResult result;
    EXPECT_EQ(AppVersionService::updateAddress(result, store), store);
    // An optional that holds an empty string is a different state from an unset one, and both must
    // fall back to the store.
    result.downloadUrl = QString();
    EXPECT_EQ(AppVersionService::updateAddress(result, store), store);
    result.downloadUrl = QStringLiteral("https://cdn.example/zuvelo.exe");
    EXPECT_EQ(AppVersionService::updateAddress(result, store), *result.downloadUrl);
    // A row address with another scheme, plain http included, yields no address at all; it does
    // not fall back to the store.
    for (const char* unsafe :
         {"file:///etc/passwd", "http://cdn.example/z.exe", "javascript:alert(1)", "zuvelo://x"}) {
        result.downloadUrl = QString::fromLatin1(unsafe);
        EXPECT_EQ(AppVersionService::updateAddress(result, store), std::nullopt) << unsafe;
    }
}

}  // namespace
