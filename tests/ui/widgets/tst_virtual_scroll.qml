import QtQuick
import QtTest
import Zuvelo.Widgets

Item {
    id: root
    width: 480; height: 864

    Component {
        id: cellComponent
        Rectangle {
            property int itemIndex: -1
            color: "steelblue"
        }
    }
    Component {
        id: gridComponent
        VirtualScrollGrid { width: 480; height: 864; delegate: cellComponent }
    }
    Component {
        id: listComponent
        VirtualScrollList { width: 400; height: 700; delegate: cellComponent }
    }
    // As the app's window is in Arabic.
    Item {
        id: rightToLeft
        width: 480; height: 864
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
    }
    SignalSpy { id: loadMoreSpy; signalName: "loadMore" }

    TestCase {
        name: "VirtualScroll"
        when: windowShown

        // The item views the view holds now.
        function built(view) {
            let count = 0
            const children = view.contentItem.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].loaded)
                    ++count
            return count
        }

        function makeGrid(props) {
            const grid = createTemporaryObject(gridComponent, root, props)
            loadMoreSpy.clear()
            loadMoreSpy.target = grid
            return grid
        }
        function makeList(props) {
            const list = createTemporaryObject(listComponent, root, props)
            loadMoreSpy.clear()
            loadMoreSpy.target = list
            return list
        }

        function test_gridRowsAndCells_data() {
            return [
                { tag: "7 in 3 columns", count: 7, columns: 3, rows: 3, built: 7 },
                { tag: "100 in 3 columns", count: 100, columns: 3, rows: 34 },
                { tag: "empty", count: 0, columns: 2, rows: 0, built: 0 }
            ]
        }
        function test_gridRowsAndCells(data) {
            const grid = makeGrid({ itemCount: data.count, crossAxisCount: data.columns })
            compare(grid.totalRows, data.rows)
            compare(grid.topSpacerHeight, 0)
            compare(grid.firstRow, 0)
            if (data.built !== undefined)
                compare(built(grid), data.built)
            if (data.count === 0)
                compare(grid.bottomSpacerHeight, 0)
            // Only built indices within the count reach the delegate.
            verify(built(grid) <= grid.endRow * data.columns)
            verify(!grid.itemAtIndex(data.count))
        }

        function test_lastRowKeepsCellWidths() {
            const grid = makeGrid({ itemCount: 7, crossAxisCount: 3, leftPadding: 0, rightPadding: 0 })
            const slot = grid.width / 3
            compare(grid.itemAtIndex(6).width, slot - 12, "the lone last item keeps its right inset")
            compare(grid.itemAtIndex(6).x, 0)
            compare(grid.itemAtIndex(5).width, slot, "the last column has no inset")
            compare(grid.itemAtIndex(5).parent.parent.x, 2 * slot)
        }

        // Right to left the first item sits at the right edge and the row runs leftwards, the
        // way the owners' arrow keys walk it; the cells keep their widths.
        function test_rightToLeftRowsStartAtTheRight() {
            const grid = createTemporaryObject(gridComponent, rightToLeft, { itemCount: 7, crossAxisCount: 3 })
            const cell = (index) => grid.itemAtIndex(index).parent.parent
            compare(cell(0).x + cell(0).width, grid.width - 16)
            compare(cell(2).x, 16)
            verify(cell(1).x < cell(0).x && cell(2).x < cell(1).x)
            compare(cell(0).width, cell(3).width)
            compare(cell(3).x, cell(0).x, "a column stays in line")
            compare(cell(6).x + cell(6).width, grid.width - 16, "the lone last item at the start edge")
        }

        function test_tallViewportIsFilled() {
            // 11 rows are the start-up window; a taller viewport shows no blank rows.
            const grid = makeGrid({ itemCount: 1000, crossAxisCount: 2, itemHeight: 50, mainAxisSpacing: 0 })
            grid.height = 2000
            verify(grid.endRow >= Math.ceil(2000 / 50))
            verify(grid.itemAtIndex(2 * 39) !== null)
        }

        function test_windowFollowsScrollOffset() {
            const grid = makeGrid({ itemCount: 20000, crossAxisCount: 2, mainAxisSpacing: 12 })
            grid.contentY = 212 * 100
            compare(grid.firstRow, 100 - 6)
            compare(grid.endRow, Math.ceil((212 * 100 + 864) / 212) + 6)
            compare(grid.topSpacerHeight, (100 - 6) * 212)
            verify(grid.itemAtIndex(200) !== null)
            compare(grid.itemAtIndex(200).itemIndex, 200, "a reused cell shows its new item")
            verify(grid.itemAtIndex(0) === null)
        }

        function test_countChangeRecomputesWindow() {
            const grid = makeGrid({ itemCount: 2000, crossAxisCount: 2 })
            grid.contentY = 212 * 500
            // A filter leaves 10 items: the window shrinks with the count, nothing blank or stale.
            grid.itemCount = 10
            tryVerify(() => grid.contentY <= Math.max(0, grid.contentHeight - grid.height))
            grid.returnToBounds()
            compare(grid.endRow, 5)
            compare(built(grid), 10)
            // And back to many: the viewport and its buffer fill at once, without a scroll.
            grid.itemCount = 5000
            compare(grid.endRow, grid.lastVisibleRow() + 6)
            verify(grid.itemAtIndex((grid.endRow - 1) * 2 + 1) !== null)
        }

        function test_gridLoadMoreNearTheEnd() {
            // 60 items, 3 per row, pitch 216, viewport 864: asked once ceil((y + 864) / 216) * 3 >= 40.
            const grid = makeGrid({ itemCount: 60, crossAxisCount: 3, mainAxisSpacing: 16, topPadding: 0,
                                    bottomPadding: 0 })
            grid.contentY = 1900
            compare(loadMoreSpy.count, 0)
            grid.contentY = 1950
            compare(loadMoreSpy.count, 1)
            grid.contentY = 1960
            compare(loadMoreSpy.count, 2, "every further scroll change asks again")
        }

        function test_listWindowAndLoadMore() {
            const small = makeList({ itemCount: 5, bufferItems: 10 })
            compare(small.firstIndex, 0)
            compare(small.endIndex, 5)
            small.destroy()

            const list = makeList({ itemCount: 200, bufferItems: 20, itemExtent: 140, loadMoreEnabled: true })
            compare(list.endIndex, 25)
            list.contentY = 25700
            compare(loadMoreSpy.count, 0)
            list.contentY = 25770
            compare(loadMoreSpy.count, 1, "asked once item 190 reaches the viewport")
            compare(list.firstIndex, Math.floor(25770 / 140) - 20)
            compare(list.endIndex, 200)
            compare(list.bottomSpacerHeight, 0)

            list.loadMoreEnabled = false
            list.contentY = 25780
            compare(loadMoreSpy.count, 1, "not asked when the owner has no more")
        }

        function test_wheelAndDragScroll() {
            const grid = makeGrid({ itemCount: 400, crossAxisCount: 2 })
            mouseWheel(grid, 100, 100, 0, -240)
            tryVerify(() => grid.contentY > 0, 2000, "the wheel scrolls")
            const afterWheel = grid.contentY
            mouseDrag(grid, 200, 700, 0, -400)
            tryVerify(() => grid.contentY > afterWheel, 2000, "a drag scrolls")
        }

        function test_hugeCatalogueBuildsOnlyTheWindow() {
            const grid = makeGrid({ itemCount: 200000, crossAxisCount: 2 })
            grid.contentY = grid.contentHeight / 2
            const rows = Math.ceil(864 / 212) + 1 + 2 * 6
            verify(built(grid) <= rows * 2, built(grid) + " delegates for a 200k grid")
            compare(grid.contentHeight, 16 + 100000 * 212 + 16)
        }
    }
}
