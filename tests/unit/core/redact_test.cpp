#include "core/logging/redact.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

class Redact : public ::testing::TestWithParam<Case> {};

TEST_P(Redact, MasksSecretsAndKeepsTheRest)
{
    EXPECT_EQ(zuvelo::redact(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Redact,
    ::testing::Values(
        Case{"http://p.tv:8080/live/alice/s3cret/123.ts", "http://p.tv:8080/live/***/***/123.ts"},
        Case{"http://p.tv/movie/alice/s3cret/9.mkv?x=1", "http://p.tv/movie/***/***/9.mkv?x=1"},
        Case{"http://p.tv/series/alice/s3cret/77.mp4", "http://p.tv/series/***/***/77.mp4"},
        Case{"http://p.tv/LIVE/alice/s3cret/1.m3u8", "http://p.tv/LIVE/***/***/1.m3u8"},
        // The bare form the app itself reads an account from: host, user, password, stream id.
        Case{"http://p.tv:8080/alice/s3cret/123", "http://p.tv:8080/***/***/123"},
        Case{"http://p.tv/alice/s3cret/123.ts", "http://p.tv/***/***/123.ts"},
        Case{"[ffmpeg] https://p.tv/alice/s3cret/77.m3u8: HTTP error 403 Forbidden",
             "[ffmpeg] https://p.tv/***/***/77.m3u8: HTTP error 403 Forbidden"},
        Case{"Failed to open http://p.tv/a.b%40c/p%26w/9.ts.", "Failed to open http://p.tv/***/***/9.ts."},
        Case{"\"http://p.tv/alice/s3cret/5\" and http://p.tv/live/bob/pw/6.m3u8",
             "\"http://p.tv/***/***/5\" and http://p.tv/live/***/***/6.m3u8"},
        Case{"http://p.tv/player_api.php?username=alice&password=s3cret&action=get_live_streams",
             "http://p.tv/player_api.php?username=***&password=***&action=get_live_streams"},
        Case{"GET http://p.tv/get.php?username=a%40b&password=p%26w&type=m3u_plus failed",
             "GET http://p.tv/get.php?username=***&password=***&type=m3u_plus failed"},
        Case{"http://alice:s3cret@p.tv/list.m3u", "http://***:***@p.tv/list.m3u"},
        Case{"Authorization: Bearer abc.def-ghi", "Authorization: Bearer ***"},
        Case{R"({"access_token":"tok","refresh_token":"r1","user":{}})",
             R"({"access_token":"***","refresh_token":"***","user":{}})"},
        Case{"token?grant_type=refresh_token&refresh_token=r-1",
             "token?grant_type=refresh_token&refresh_token=***"},
        Case{"key eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig_-1 end", "key *** end"},
        // Texts without secrets pass unchanged, including near misses.
        Case{"http://p.tv/live/index.html", "http://p.tv/live/index.html"},
        Case{"✅ Loaded 200 channels from /series/ list", "✅ Loaded 200 channels from /series/ list"},
        Case{"https://api.example/rest/v1/users?select=*&id=eq.42",
             "https://api.example/rest/v1/users?select=*&id=eq.42"},
        Case{"https://docs.example/guide/v2/index.html", "https://docs.example/guide/v2/index.html"},
        Case{"https://img.example/t/p/w500/abc123.jpg", "https://img.example/t/p/w500/abc123.jpg"},
        Case{"", ""}));

TEST(RedactingHandler, LogLinesReachSinksMasked)
{
    LogCapture log;
    qCDebug(lcNetwork) << "🌐 GET"
                       << "http://p.tv/live/alice/s3cret/1.ts";
    EXPECT_FALSE(log.all().contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(log.contains(QStringLiteral("/live/***/***/1.ts")));
}

}  // namespace
