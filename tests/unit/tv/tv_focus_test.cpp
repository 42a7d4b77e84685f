/*
 * Checks the static functions behind remote-control navigation: a key becomes a direction or an
 * action, a window size decides the layout, and a position plus a direction gives the next
 * position in a list or grid. The functions take plain values, so no window or event loop is
 * needed. An empty result from a grid move means the focus leaves the grid, while an unchanged
 * position means the key was handled without moving. The forced touch layout is the one piece of
 * shared state, and the test that sets it must put it back.
 */
#include "core/utils/navigation_direction.h"
#include "core/utils/tv_focus_helper.h"

#include <QtCore/qnamespace.h>

#include <gtest/gtest.h>

using namespace zuvelo;
using D = NavigationDirection;

namespace {

TEST(KeyToDirectionTest, MapsArrowsAndSelectKeysOnly)
{
    EXPECT_EQ(KeyToDirection::toDirection(Qt::Key_Up), D::up);
    EXPECT_EQ(KeyToDirection::toDirection(Qt::Key_Down), D::down);
    EXPECT_EQ(KeyToDirection::toDirection(Qt::Key_Left), D::left);
    EXPECT_EQ(KeyToDirection::toDirection(Qt::Key_Right), D::right);
    // Return selects, so it has no direction; the two key sets do not overlap.
    EXPECT_FALSE(KeyToDirection::toDirection(Qt::Key_Return));
    EXPECT_FALSE(KeyToDirection::toDirection(Qt::Key_A));
    for (int key : {Qt::Key_Select, Qt::Key_Enter, Qt::Key_Return})
        EXPECT_TRUE(KeyToDirection::isSelect(key)) << key;
    for (int key : {Qt::Key_Up, Qt::Key_Escape, Qt::Key_Space})
        EXPECT_FALSE(KeyToDirection::isSelect(key)) << key;
    EXPECT_EQ(toString(D::left), "NavigationDirection.left");
    EXPECT_EQ(toString(NavigationResult::handled), "NavigationResult.handled");
}

TEST(DPadActionTest, ActsOnKeyDownOnly)
{
    using A = TVFocusHelper::DPadAction;
    // The arguments are the key, whether it is pressed, and whether it is an automatic repeat.
    // Only a first press acts.
    const auto down = TVFocusHelper::dpadAction(Qt::Key_Down, true, false);
    EXPECT_EQ(down.kind, A::move);
    EXPECT_EQ(down.direction, D::down);
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_Return, true, false).kind, A::select);
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_Escape, true, false).kind, A::consume);
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_Back, true, false).kind, A::consume);
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_A, true, false).kind, A::notHandled);
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_Down, false, false).kind, A::notHandled);  // key up
    EXPECT_EQ(TVFocusHelper::dpadAction(Qt::Key_Down, true, true).kind, A::notHandled);    // repeat
}

TEST(LayoutTest, DesktopAlwaysTakesTheTVLayout)
{
    // The expectations below hold on desktop builds only, so the test stops here on another
    // platform.
    ASSERT_TRUE(TVFocusHelper::isDesktopPlatform());
    for (QSizeF size : {QSizeF(1920, 1080), QSizeF(400, 800), QSizeF(0, 0)}) {
        EXPECT_TRUE(TVFocusHelper::shouldUseTVLayout(size));
        // Taking the TV layout does not make the machine a TV device: a 1920x1080 window gets the
        // layout but no QR login.
        EXPECT_FALSE(TVFocusHelper::isTVDevice(size));
        EXPECT_FALSE(TVFocusHelper::requiresQRLogin(size));
    }
}

TEST(LayoutTest, DevelopmentSwitchForcesTouch)
{
    ASSERT_FALSE(TVFocusHelper::isTouchLayoutForced()) << "off by default";
    TVFocusHelper::setTouchLayoutForced(true);
    for (QSizeF size : {QSizeF(1920, 1080), QSizeF(400, 800)}) {
        EXPECT_FALSE(TVFocusHelper::shouldUseTVLayout(size));
        EXPECT_FALSE(TVFocusHelper::isTVDevice(size));
        EXPECT_FALSE(TVFocusHelper::requiresQRLogin(size));
    }
    // The switch is static and would leak into later tests. The checks in the loop use EXPECT,
    // which carries on after a failure, so this reset is still reached.
    TVFocusHelper::setTouchLayoutForced(false);
    EXPECT_TRUE(TVFocusHelper::shouldUseTVLayout(QSizeF(400, 800)));
}

// Width over height must exceed 1.5 and the shortest side must exceed 500. 1200x500 has a ratio of
// 2.4 and fails on the side alone, while 1203x501 passes both; a height of 0 gives false as well.
TEST(LayoutTest, SizeTestIsStrict)
{
    struct Case {
        QSizeF size;
        bool tv;
    } cases[] = {
        {{1920, 1080}, true},                      // 1.78, shortest 1080
        {{1600, 1200}, false},                     // ratio 1.33
        {{1080, 1920}, false},                     // portrait
        {{1500, 1000}, false},                     // exactly 1.5
        {{1200, 500}, false},                      // shortest side exactly 500
        {{1203, 501}, true},   {{900, 0}, false},  // no height
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVFocusHelper::looksLikeTV(c.size), c.tv) << c.size.width() << "x" << c.size.height();
}

TEST(Navigate2DTest, MovesInsideRowsOfVaryingWidth)
{
    // Rows of 3, 3 and 1 items.
    const auto width = [](int row) { return row < 2 ? 3 : 1; };
    using M = TVFocusManager::GridMove;
    // The arguments give column before row, but the result holds row before column. Here column 2
    // of row 1 moves down to row 2, whose single item pulls the column back to 0.
    EXPECT_EQ(TVFocusManager::navigate2D(width, 2, 1, D::down, true, 3), (M{2, 0}));   // into the short row
    EXPECT_EQ(TVFocusManager::navigate2D(width, 0, 2, D::down, true, 3), (M{2, 0}));   // last row stays
    EXPECT_EQ(TVFocusManager::navigate2D(width, 2, 0, D::right, true, 3), (M{0, 2}));  // last column stays
    // The flag before the row count decides what happens at the top and left edges: with false the
    // position stays, with true the result is empty. The bottom and right edges keep the position
    // even with true.
    EXPECT_EQ(TVFocusManager::navigate2D(width, 1, 0, D::up, false, 3), (M{0, 1}));    // stays, still handled
    EXPECT_FALSE(TVFocusManager::navigate2D(width, 1, 0, D::up, true, 3));             // leaves upwards
    EXPECT_FALSE(TVFocusManager::navigate2D(width, 0, 1, D::left, true, 3));           // leaves left
    EXPECT_EQ(TVFocusManager::navigate2D(width, 0, 2, D::up, true, 3), (M{1, 0}));
}

// The last column of a row is its width minus one, which would be -1 for an empty row, so the
// column has to stop at 0.
TEST(Navigate2DTest, RowOfZeroWidthNeverGivesNegativeColumn)
{
    const auto empty = [](int) { return 0; };
    const auto move = TVFocusManager::navigate2D(empty, 3, 0, D::down, true, 2);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->column, 0);
    EXPECT_EQ(TVFocusManager::moveInGrid(0, 5, 0, D::down, true), 1);  // zero columns count as one
    EXPECT_FALSE(TVFocusManager::moveInGrid(0, 0, 3, D::down, true));  // no items
}

TEST(Navigate1DTest, StopsAtBothEnds)
{
    EXPECT_EQ(TVFocusManager::navigate1D(0, D::down, 1).index, 0);
    EXPECT_EQ(TVFocusManager::navigate1D(0, D::up, 1).index, 0);
    EXPECT_EQ(TVFocusManager::navigate1D(1, D::down, 3).index, 2);
    EXPECT_EQ(TVFocusManager::navigate1D(2, D::down, 3).index, 2);
    EXPECT_EQ(TVFocusManager::navigate1D(0, D::up, 3).index, 0);
    // Left and right belong to the other axis of a vertical list, so the index stays.
    EXPECT_EQ(TVFocusManager::navigate1D(1, D::right, 3).index, 1);
}

// The tiles lie as 0-2, 3-5 and a last row holding only 6. Down from 4 or 5 would land on 7 or 8,
// past the end, and goes to 6 instead. Up from 0 and left from 3, the first tile of its row, leave
// the grid.
TEST(MoveInGridTest, SevenTilesInThreeColumns)
{
    struct Case {
        int from;
        D direction;
        std::optional<int> to;
    } cases[] = {
        {4, D::down, 6}, {6, D::right, 6}, {0, D::up, std::nullopt}, {3, D::left, std::nullopt},
        {5, D::down, 6}, {6, D::up, 3},    {1, D::right, 2},         {6, D::down, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVFocusManager::moveInGrid(c.from, 7, 3, c.direction, true), c.to)
            << c.from << " " << toString(c.direction).toStdString();
}

}  // namespace
