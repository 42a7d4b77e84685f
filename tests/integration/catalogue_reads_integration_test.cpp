// The hosted catalogue against the development stack: live channels by country, whose category
// read goes past the service's 1,000-row cap, and an upload failing mid-way that leaves the
// previous catalogue readable.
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

TEST(CatalogueReads, FailedUploadKeepsThePreviousCatalogueAndNoRowTwice)
{
    MemorySecretStore store;
    const std::unique_ptr<HostedBackendClient> client = makeClient(store);
    const HostedSession session = createUser(*client, "upload");
    const QString userId = session.user.id;
    PremiumContentService catalogue(*client);
    // Three chunks each; B shares ids c1000.. with A under other names, and adds c2500...
    const QList<Channel> a = liveIn(QStringLiteral("A"), 2'500, QStringLiteral("c"));
    const QList<Channel> b = liveIn(QStringLiteral("B"), 3'500, QStringLiteral("c")).mid(1'000);
    const auto stored = [&] {
        QMap<QString, QString> byId;  // id -> category
        int rows = 0;
        for (const Channel& item : await(catalogue.loadUserContent(userId))) {
            byId.insert(item.id(), item.group().value_or(QString()));
            ++rows;
        }
        EXPECT_EQ(rows, byId.size()) << "a channel stored twice";
        return byId;
    };
    const auto idsOf = [](const QList<Channel>& items) {
        QStringList ids;
        for (const Channel& item : items)
            ids << item.id();
        ids.sort();
        return ids;
    };

    ASSERT_TRUE(await(catalogue.uploadParsedContentOptimized(a, {}, {}, userId)));
    injectRestFault("user_playlists", "POST", 1, userId);  // the second chunk fails
    EXPECT_FALSE(await(catalogue.uploadParsedContentOptimized(b, {}, {}, userId)));
    const QMap<QString, QString> afterFailure = stored();
    for (const QString& id : idsOf(a))
        EXPECT_TRUE(afterFailure.contains(id)) << id.toStdString() << " lost";

    ASSERT_TRUE(await(catalogue.uploadParsedContentOptimized(b, {}, {}, userId)));
    const QMap<QString, QString> afterSuccess = stored();
    EXPECT_EQ(afterSuccess.keys(), idsOf(b));
    EXPECT_EQ(QSet<QString>(afterSuccess.cbegin(), afterSuccess.cend()), QSet<QString>{"B"});
}
