// The hosted catalogue's reads against the development stack: live channels by country, whose
// category read goes past the service's 1,000-row cap.
#include "devstack_support.h"

#include "data/services/hosted/premium_content_service.h"
#include "platform/storage/secret_store.h"

#include <gtest/gtest.h>

using namespace zuvelo;
using namespace zuvelo::testing;

namespace {

QList<Channel> liveIn(const QString& category, int count, const QString& prefix)
{
    QList<Channel> items;
    for (int i = 0; i < count; ++i) {
        ChannelFields fields;
        fields.id = prefix + QString::number(i);
        fields.name = QStringLiteral("%1 %2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
        fields.url = "http://streams.local/" + fields.id;
        fields.group = category;
        fields.contentType = ContentType::live;
        items.append(Channel(fields));
    }
    return items;
}

}  // namespace

TEST(CatalogueReads, LiveChannelsByCountryTakeThirtyACountryFromEveryCategory)
{
    MemorySecretStore store;
    const std::unique_ptr<HostedBackendClient> client = makeClient(store);
    const HostedSession session = createUser(*client, "reads");
    const QString userId = session.user.id;

    // The filler sorts before the UK categories and fills more than one page of categories.
    QList<Channel> live = liveIn(QStringLiteral("ZZ filler"), 1'050, QStringLiteral("z"));
    live += liveIn(QStringLiteral("UK | Sport"), 25, QStringLiteral("s"));
    live += liveIn(QStringLiteral("UK | News"), 20, QStringLiteral("n"));
    live += liveIn(QStringLiteral("UK | Kids"), 5, QStringLiteral("k"));
    live += liveIn(QString(), 3, QStringLiteral("e"));  // no category: left out
    PremiumContentService catalogue(*client);
    ASSERT_TRUE(await(catalogue.uploadParsedContentOptimized(live, {}, {}, userId)));

    const QList<Channel> read = await(catalogue.fetchLiveChannelsByCountry(userId));
    QMap<QString, int> perGroup;
    QStringList countries;
    for (const Channel& item : read) {
        ++perGroup[item.group().value_or(QString())];
        const QString country = item.country().value_or(QStringLiteral("-"));
        if (countries.isEmpty() || countries.constLast() != country)
            countries.append(country);
        EXPECT_EQ(item.contentType(), ContentType::live);
    }
    // Unknown first (its category came first); GB: Sport's 25, then 5 of News; Kids not read.
    EXPECT_EQ(countries, (QStringList{"-", "GB"}));
    EXPECT_EQ(perGroup, (QMap<QString, int>{{"ZZ filler", 30}, {"UK | Sport", 25}, {"UK | News", 5}}));
}
