import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.Testing
import Zuvelo.Theme

// The content row, the poster card and the focusable wrapper.
Item {
    id: root
    width: 1100
    height: 720

    Component {
        id: rowComponent
        TVContentRow {
            width: 1080  // a 1,000-pixel list between the two insets
            title: "Popular"
            itemDelegate: Item { property bool focused }
        }
    }
    Component { id: cardComponent; TVContentCard { width: 140; height: 207 } }
    Component {
        id: wrappersComponent
        FocusScope {
            anchors.fill: parent
            property alias a: a
            property alias b: b
            property alias c: c
            FocusableWidget { id: a; x: 0; y: 0; width: 100; height: 60; focus: true }
            FocusableWidget { id: b; x: 200; y: 0; width: 100; height: 60 }
            FocusableWidget { id: c; x: 0; y: 200; width: 100; height: 60 }
        }
    }

    UiTestCase {
        name: "TVComponents"
        when: windowShown

        function range(n) { return Array.from({ length: n }, (_, i) => "item " + i) }

        function createRow(count) {
            const row = createTemporaryObject(rowComponent, root, { items: range(count) })
            row.focusItem(0)
            return row
        }

        function test_rowStopsAtEndsAndHandsFocusOut() {
            const row = createRow(3)
            const out = createTemporaryObject(signalSpyComponent, root, { target: row, signalName: "navigateOut" })
            const chosen = createTemporaryObject(signalSpyComponent, root, { target: row, signalName: "itemSelected" })
            keyClick(Qt.Key_Left)
            compare(out.count, 1)
            compare(out.signalArguments[0][0], TVFocus.Left)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(row.currentIndex, 2)  // no wrap
            keyClick(Qt.Key_Down)
            compare(out.signalArguments[1][0], TVFocus.Down)
            keyClick(Qt.Key_Return)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], "item 2")
            compare(chosen.signalArguments[0][1], 2)
        }

        function test_rowCentresTheFocusedItem() {
            const row = createRow(40)
            compare(row.contentX, 0)
            row.focusItem(10)
            tryCompare(row, "contentX", 10 * 164 - 430)
            row.focusItem(39)  // near the end: the maximum offset
            tryVerify(() => Math.abs(row.contentX - (40 * 164 - 24 - 1000)) < 1)
            row.focusItem(99)  // outside the list: ignored
            compare(row.currentIndex, 39)
        }

        function test_rowClampsWhenItemsShrink() {
            const row = createRow(10)
            row.focusItem(8)
            row.items = range(4)
            compare(row.currentIndex, 3)
            row.items = []
            verify(!row.visible)
        }

        function test_cardPlaceholderAndLines_data() {
            return [
                { tag: "no image", props: { title: "A" }, placeholder: true, subtitle: false, rating: false },
                { tag: "local file", props: { title: "A", imageUrl: "file:///etc/hosts" }, placeholder: true,
                  subtitle: false, rating: false },
                { tag: "full", props: { title: "A", subtitle: "2020", rating: 7.25 }, placeholder: true,
                  subtitle: true, rating: true },
            ]
        }
        function test_cardPlaceholderAndLines(data) {
            const card = createTemporaryObject(cardComponent, root, data.props)
            compare(findChild(card, "cardPlaceholder").visible, data.placeholder)
            compare(findChild(card, "cardImage").source.toString(), "")  // never a download
            compare(findChild(card, "cardSubtitle").visible, data.subtitle)
            compare(findChild(card, "cardRating").visible, data.rating)
            if (data.rating)
                verify(findChild(card, "cardRating").text.endsWith("7.3"))
            card.focused = true
            tryCompare(card, "scale", 1.1)
        }

        // A poster still on its way (its host slow to answer) shows the placeholder, not a bare
        // grey frame.
        function test_cardShowsPlaceholderUntilThePosterIsIn() {
            const host = createTemporaryObject(silentServerComponent, root)
            const card = createTemporaryObject(cardComponent, root, { title: "A", imageUrl: host.url + "poster.jpg" })
            const image = findChild(card, "cardImage")
            compare(image.source.toString(), host.url + "poster.jpg")
            wait(300)
            compare(image.status, Image.Loading)
            verify(findChild(card, "cardPlaceholder").visible)
            verify(!image.visible)
        }

        // The poster card and the focusable wrapper wear the theme's one ring when focused, no
        // glow of another colour beside it.
        function test_focusedLookIsTheThemesRing() {
            const card = createTemporaryObject(cardComponent, root, { title: "A" })
            const scope = createTemporaryObject(wrappersComponent, root)
            scope.forceActiveFocus()
            card.focused = true
            for (const item of [card, scope.a]) {
                const frames = framesShown(item)
                compare(frames.length, 1, item + ": one frame")
                compare(frames[0].objectName, "focusRing")
                compare(frames[0].border.width, AppTheme.focusRingWidth)
                verify(Qt.colorEqual(frames[0].border.color, AppTheme.focusRing), frames[0].border.color)
            }
            card.focused = false
            compare(framesShown(card).length, 0)
        }

        function test_focusableMovesByDirectionAndSelects() {
            const scope = createTemporaryObject(wrappersComponent, root)
            scope.forceActiveFocus()
            verify(scope.a.focused)
            const selected = createTemporaryObject(signalSpyComponent, root, { target: scope.b, signalName: "selected" })
            keyClick(Qt.Key_Right)
            verify(scope.b.focused)
            keyClick(Qt.Key_Return)
            compare(selected.count, 1)
            keyClick(Qt.Key_Up)          // nothing above: stays
            verify(scope.b.focused)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Down)
            verify(scope.c.focused)
            keyClick(Qt.Key_Escape)      // swallowed
            verify(scope.c.focused)
        }
    }

    Component { id: signalSpyComponent; SignalSpy {} }
    Component { id: silentServerComponent; SilentServer {} }
}
