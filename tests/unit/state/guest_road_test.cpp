// The guest catalogue's road into the signed-in model: offline is reported as a failure, an
// empty guest table as a library being updated, and rows become the catalogue, live items first.
#include "state_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace state_test;

namespace {

class GuestRoadTest : public ProviderTest {
protected:
    ChannelProvider& makeGuestProvider(std::function<QList<Channel>()> answer)
    {
        ChannelProviderServices s = services();
        s.fetchPublicContent = [answer]() -> QCoro::Task<QList<Channel>> {
            QList<Channel> items = answer();
            co_return items;
        };
        provider = std::make_unique<ChannelProvider>(*storage, s);
        return *provider;
    }
};

}  // namespace

TEST_F(GuestRoadTest, OfflineEmptyAndFilled)
{
    struct Case {
        const char* name;
        std::function<QList<Channel>()> answer;
        std::optional<QString> error;
        double progress;
        int count;
    };
    const Case cases[] = {
        {"offline", []() -> QList<Channel> { throw std::runtime_error("no route to host"); },
         QStringLiteral("Unable to load content. Please check your internet connection and try again."), 0,
         0},
        {"empty table", [] { return QList<Channel>(); }, std::nullopt, 1, 0},
        {"rows",
         [] { return items(2, ContentType::live, "l", "News") + items(3, ContentType::vod, "v", "Films"); },
         std::nullopt, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelProvider& p = makeGuestProvider(c.answer);
        ASSERT_TRUE(outcomeOf(p.loadGuestContentForUser()).ok());
        EXPECT_FALSE(p.isLoading());
        EXPECT_EQ(p.error(), c.error);
        EXPECT_DOUBLE_EQ(p.loadingProgress(), c.progress);
        EXPECT_EQ(p.channelCount(), c.count);
        if (c.error) {
            // Not the notice of an empty library.
            EXPECT_FALSE(p.loadingMessage().value_or(QString()).contains("being updated"));
        }
    }
}
