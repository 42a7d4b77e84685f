#include "fake_tv_catalogue.h"
#include "presentation/screens/tv/home_rows_model.h"
#include "support/texts_of.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zuvelo;

namespace {

Channel item(const QString& id)
{
    return FakeTVCatalogue::channel(id, id, QStringLiteral("http://x/") + id);
}

}  // namespace

// A later catalogue adds to the rows on screen without moving them: a row keeps its cards and
// takes the section's new items at its end, up to the section's length; a new section becomes
// a row below the others; an empty one makes none.
TEST(HomeRowsModelTest, LaterSectionsOnlyAddBelowAndAfter)
{
    HomeRowsModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.merge({{"Popular Channels", {item("a"), item("b")}}, {"Featured Channels", {}}});
    ASSERT_EQ(rows.count(), 1);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy cardResets(rows.itemsAt(0), &QAbstractItemModel::modelReset);

    rows.merge({{"New Movies", {item("m1")}},
                {"Popular Channels", {item("c"), item("a"), item("d"), item("e")}},
                {"Featured Channels", {item("b")}}});
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ((QStringList{rows.titleAt(0), rows.titleAt(1), rows.titleAt(2)}),
              (QStringList{"Popular Channels", "New Movies", "Featured Channels"}));
    EXPECT_EQ(textsOf(rows.itemsAt(0)->channels(), &Channel::id), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(cardResets.size(), 0);
    EXPECT_EQ(rows.data(rows.index(1), HomeRowsModel::TitleKeyRole), "home.sections.new_movies");
    EXPECT_EQ(rows.channelAt(0, 2)->id(), "c");
    EXPECT_FALSE(rows.channelAt(0, 4));
    EXPECT_FALSE(rows.channelAt(3, 0));
}
