import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n
import Zuvelo.Testing
import Zuvelo.Theme

// The search inside the shell, worked by keys only: the on-screen keyboard and the results.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    Component { id: shellComponent; ModernTVNavigationScreen { anchors.fill: parent; initialTabIndex: 1 } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    UiTestCase {
        name: "SearchScreen"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function enterSearch() {
            const shell = createTemporaryObject(shellComponent, root)
            verify(shell)
            tryVerify(() => shell.entry(1).activeFocus)
            keyClick(Qt.Key_Right)
            const screen = shell.currentTab
            compare(screen.objectName, "searchScreen")
            tryVerify(() => screen.hasFocus)
            screen.controller.debounceInterval = 20
            return { shell: shell, screen: screen }
        }

        function keys(list) {
            for (const key of list)
                keyClick(key)
        }

        function cursor(screen) {
            return [screen.keyRow, screen.keyColumn]
        }

        function test_typingTheRunsOneSearch() {
            catalogue.addMovie("The Office", "Comedy")
            catalogue.addMovie("Heat")
            const screen = enterSearch().screen
            // A pause longer than any gap between the keys, however busy the machine: the three
            // letters must land in one search. Shortening it restarts the waiting search.
            screen.controller.debounceInterval = 60000
            keys([Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return])    // T
            keys([Qt.Key_Down, Qt.Key_Right, Qt.Key_Return])                                          // H
            keys([Qt.Key_Up, Qt.Key_Left, Qt.Key_Left, Qt.Key_Left, Qt.Key_Return])                   // E
            compare(screen.controller.query, "the")
            verify(screen.controller.searching)
            compare(screen.controller.searchesStarted, 0)
            screen.controller.debounceInterval = 20
            tryVerify(() => !screen.controller.searching)
            compare(screen.controller.searchesStarted, 1)
            compare(screen.resultCount, 1)
            compare(findChild(screen, "queryText").text, "the")
        }

        // The key under the cursor wears the theme's ring, the others no frame.
        function test_theCursorsKeyWearsTheThemesRing() {
            const screen = enterSearch().screen
            verifyThemesRing(findChild(screen, "key_1"), AppTheme, "1")
            compare(framesShown(findChild(screen, "key_2")).length, 0)
            keyClick(Qt.Key_Right)
            verifyThemesRing(findChild(screen, "key_2"), AppTheme, "2")
            compare(framesShown(findChild(screen, "key_1")).length, 0)
        }

        function test_keyboardEdgesAndHeldKeys() {
            const ui = enterSearch()
            const screen = ui.screen
            keys([Qt.Key_Down, Qt.Key_Down])
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Right)
            compare(cursor(screen), [2, 9])            // "⌫"; no results to enter
            keyClick(Qt.Key_Down)
            compare(cursor(screen), [3, 8])            // "❌"
            keyClick(Qt.Key_Up)
            compare(cursor(screen), [2, 8])            // "L", not "⌫"
            // A held arrow keeps moving.
            verify(screen.handleKey({ key: Qt.Key_Left, isAutoRepeat: true }))
            verify(screen.handleKey({ key: Qt.Key_Left, isAutoRepeat: true }))
            compare(cursor(screen), [2, 6])
            keyClick(Qt.Key_Return)                    // "J"
            compare(screen.controller.query, "j")
            keys([Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return])   // "❌" clears at once
            compare(screen.controller.query, "")
            verify(!screen.controller.searching)
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Left)
            compare(cursor(screen), [0, 0])
            verify(ui.shell.sidebarFocused)
            tryVerify(() => ui.shell.entry(1).activeFocus)
        }

        function test_resultsMoveInRowsOfThreeAndOpenThePlayer() {
            for (let i = 0; i < 5; ++i)
                catalogue.addMovie("Film " + i)
            const ui = enterSearch()
            const screen = ui.screen
            keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return])  // "F"
            tryCompare(screen, "resultCount", 5)
            keys([Qt.Key_Up, Qt.Key_Up])
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Right)                 // off "0" into the results
            verify(screen.inResults)
            compare(screen.selectedResult, 0)
            const moves = [[Qt.Key_Right, 1], [Qt.Key_Down, 4], [Qt.Key_Right, 4], [Qt.Key_Up, 1], [Qt.Key_Up, 1],
                           [Qt.Key_Right, 2], [Qt.Key_Down, 2], [Qt.Key_Left, 1], [Qt.Key_Left, 0], [Qt.Key_Down, 3]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(screen.selectedResult, expected, "after key " + key)
            }
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(navigation.signalArguments[0][1], screen.controller.results.channelAt(3))
            keyClick(Qt.Key_Left)                      // back to the key it left
            verify(!screen.inResults)
            compare(cursor(screen), [0, 9])
            keyClick(Qt.Key_Escape)
            tryVerify(() => ui.shell.entry(1).activeFocus)
            verify(!screen.hasFocus)
            verify(findChild(screen, "activateBadge").visible)
            Localization.language = "fr"
            compare(findChild(screen, "keysHint").text, "Venez ici et appuyez sur → pour saisir")
        }

        // Down and up through a full page of results: the view follows, so the selected card's
        // ring and glow always show whole.
        function test_selectedResultStaysInView() {
            for (let i = 0; i < 30; ++i)
                catalogue.addMovie("Film " + i)
            const screen = enterSearch().screen
            const grid = screen.resultGrid
            keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return])  // "F"
            tryCompare(screen, "resultCount", 30)
            keys([Qt.Key_Up, Qt.Key_Up])
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Right)                 // off "0" into the results
            verify(screen.inResults)
            const ringInside = () => {
                const item = grid.itemAtIndex(screen.selectedResult)
                if (!item || !item.highlighted)
                    return false
                const card = findChild(item, "resultCard")
                if (card.scale !== 1.05)
                    return false                       // still growing
                const area = card.mapToItem(grid, -6, -6, card.width + 12, card.height + 12)
                return area.y >= 0 && area.y + area.height <= grid.height
            }
            tryVerify(ringInside, 1000, "the first result")
            for (let i = 1; i < 10; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(ringInside, 1000, "row " + i + " going down")
            }
            compare(screen.selectedResult, 27)
            for (let i = 8; i >= 0; --i) {
                keyClick(Qt.Key_Up)
                tryVerify(ringInside, 1000, "row " + i + " going up")
            }
        }

        // Letters typed on the computer's keyboard edit the same query as the on-screen keys;
        // the arrows still drive the on-screen cursor and the results.
        function test_typedLettersReachTheSearch() {
            catalogue.addMovie("Big Buck Bunny")
            catalogue.addMovie("Heat")
            const screen = enterSearch().screen
            for (const letter of "Bug")
                keyClick(letter)
            compare(screen.controller.query, "Bug")
            compare(cursor(screen), [0, 0])
            keyClick(Qt.Key_Backspace)
            keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Return])    // "A" on the screen
            compare(screen.controller.query, "Bua")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Space)
            keyClick("b")
            compare(screen.controller.query, "Bu b")
            compare(findChild(screen, "queryText").text, "Bu b")
            tryCompare(screen, "resultCount", 1)
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Right)
            verify(screen.inResults)
            keyClick(Qt.Key_Return)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), "Big Buck Bunny")
        }

        // Typed while a download runs: "No results found" gives way to the films of its next batch,
        // and a better match that comes later joins after the result the user is on.
        function test_resultsFollowTheDownload() {
            catalogue.addMovie("Heat")
            const screen = enterSearch().screen
            keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return])   // "Z"
            tryVerify(() => !screen.controller.searching)
            compare(findChild(screen, "searchPlaceholderText").text, "No results found")
            catalogue.addMovie("Zorro")
            tryCompare(screen, "resultCount", 1)
            verify(!findChild(screen, "searchPlaceholderText").visible)
            keys([Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right,
                  Qt.Key_Right, Qt.Key_Right, Qt.Key_Right])
            verify(screen.inResults)
            compare(screen.selectedResult, 0)
            catalogue.addMovie("Z")
            tryCompare(screen, "resultCount", 2)
            verify(screen.inResults)
            compare(screen.selectedResult, 0)
            keyClick(Qt.Key_Return)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), "Zorro")
        }

        function test_noResultsKeepTheKeyboard() {
            catalogue.addMovie("Heat")
            const screen = enterSearch().screen
            keys([Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return])   // "Z"
            tryVerify(() => !screen.controller.searching)
            compare(findChild(screen, "searchPlaceholderText").text, "No results found")
            keys([Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right,
                  Qt.Key_Right, Qt.Key_Right, Qt.Key_Right])
            verify(!screen.inResults)
            compare(cursor(screen), [3, 8])
        }
    }
}
