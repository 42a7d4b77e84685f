import QtQuick
import QtTest
import Zuvelo.Widgets

// The cost of one scroll step (one row, so the window moves every time) in the middle of a
// 20k and a 200k grid: the two should be alike, since only the window is ever built.
Item {
    id: root
    width: 480; height: 864

    Component {
        id: gridComponent
        VirtualScrollGrid {
            anchors.fill: parent
            crossAxisCount: 2
            delegate: Rectangle {
                property int itemIndex: -1
                color: itemIndex % 2 ? "steelblue" : "slategray"
                Text { anchors.centerIn: parent; text: "Channel " + parent.itemIndex }
            }
        }
    }

    TestCase {
        name: "VirtualScrollBench"
        when: windowShown

        property var grids: ({})
        property int step: 0

        // The grids are made once, outside the measured runs.
        function gridOf(count) {
            if (!grids[count])
                grids[count] = gridComponent.createObject(root, { itemCount: count, visible: false })
            return grids[count]
        }

        // One measured run scrolls 50 rows, one row at a time.
        function scrollSteps(count) {
            const grid = gridOf(count)
            const middle = Math.floor(grid.totalRows / 2) * grid.pitch
            for (let i = 0; i < 50; ++i)
                grid.contentY = middle + (step++ % 50) * grid.pitch
        }

        function initTestCase() {
            gridOf(20000)
            gridOf(200000)
        }
        function cleanupTestCase() {
            for (const count in grids)
                grids[count].destroy()
        }

        function benchmark_scroll20k() { scrollSteps(20000) }
        function benchmark_scroll200k() { scrollSteps(200000) }
    }
}
