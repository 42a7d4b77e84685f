import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Browse
import Zuvelo.Screens.Browse.Testing
import Zuvelo.L10n

// The touch series tab over steered series, driven by keys and by the mouse.
Item {
    id: root
    width: 900
    height: 700

    Component { id: tabComponent; SeriesTab { anchors.fill: parent; tvLayout: false } }

    UiTestCase {
        name: "SeriesTab"
        when: windowShown

        function init() {
            FakeBrowse.reset()
            Localization.language = "en"
            root.width = 900
            root.LayoutMirroring.enabled = false
        }

        function openTab() {
            const tab = createTemporaryObject(tabComponent, root)
            tab.forceActiveFocus()
            return tab
        }

        function test_emptyTabReadsTheSeriesOnce() {
            const tab = openTab()
            tryVerify(() => FakeBrowse.calls.indexOf("loadSeriesForUser") >= 0)
            compare(find("seriesGenres", tab).chips, ["All"])
            compare(find("seriesEmptyHint", tab).text, "Add a playlist with TV series content")
            verify(!find("seriesCount", tab).visible)
            verify(!findChild(tab, "seriesNoMore") || !findChild(tab, "seriesNoMore").visible)

            // While the series are checked only the progress shows; importing reads nothing.
            FakeBrowse.seriesState = 1
            tryVerify(() => find("seriesChecking", tab).visible)
            compare(find("seriesChecking", tab).text, "Loading Series...")
            verify(!find("seriesGenres", tab).visible)
            FakeBrowse.reset()
            FakeBrowse.seriesState = 2
            openTab()
            wait(50)
            compare(FakeBrowse.calls.indexOf("loadSeriesForUser"), -1)
        }

        function test_genresCardsAndSortByKeys() {
            FakeBrowse.addSeries({ title: "beta", genre: "Drama, Crime", year: "2019", seasons: 3, episodes: 40 })
            FakeBrowse.addSeries({ title: "Alpha", genres: ["Crime"], year: "2021", seasons: 1, episodes: 1 })
            FakeBrowse.addSeries({ title: "Gamma", year: "n/a", placeholder: true })
            FakeBrowse.addSeries({ title: "Delta" })
            FakeBrowse.moreSeries = false
            const tab = openTab()
            compare(FakeBrowse.calls.indexOf("loadSeriesForUser"), -1)  // already there
            compare(find("seriesGenres", tab).chips, ["All", "Crime", "Drama"])
            compare(find("seriesCount", tab).text, "4 Series")
            // Counted in the language's own forms, not a number before the tab's name.
            Localization.language = "ru"
            compare(find("seriesCount", tab).text, "4 сериала")
            Localization.language = "en"
            tryVerify(() => findChild(tab, "seriesInfo_3"))
            compare(find("seriesInfo_0", tab).text, "3 Seasons \u2022 40 Episodes")
            compare(find("seriesInfo_1", tab).text, "1 Season \u2022 1 Episode")
            compare(find("seriesInfo_2", tab).text, "TV Series")  // a placeholder episode only
            compare(find("seriesInfo_3", tab).text, "TV Series")
            tryVerify(() => find("seriesNoMore", tab).visible)

            // Keys: grid -> chips -> "Drama"; "No more series" hides while a genre is set.
            tryVerify(() => tab.grid.activeFocus)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(tab.model.selectedGenre, "Drama")
            compare(tab.grid.count, 1)
            verify(!find("seriesNoMore", tab).visible)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(tab.grid.count, 4)

            // Sort by year through the dialog, with the keys.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "seriesFilter")
            keyClick(Qt.Key_Return)
            const dialog = find("seriesSortDialog", tab)
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            const order = []
            for (let i = 0; i < 4; ++i)
                order.push(tab.model.series.data(tab.model.series.index(i, 0), Qt.UserRole + 1))
            compare(order, ["Alpha", "beta", "Gamma", "Delta"])

            // Return on a card opens that series.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            verify(tab.grid.activeFocus)
            keyClick(Qt.Key_Return)
            compare(FakeBrowse.pushes[0].path, "/series-detail")
            compare(FakeBrowse.pushes[0].name, "Alpha")
        }

        // The series arrive while the tab lies hidden behind another one of the bar's tabs; shown
        // and given the keys, it has a card for them.
        // Either way round the first card stands at the starting edge and the cards are spaced
        // alike, none touching the next.
        function test_cardsSpacedAlikeEitherWayRound_data() {
            return [{ tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true }]
        }
        function test_cardsSpacedAlikeEitherWayRound(data) {
            for (const title of ["One", "Two", "Three"])
                FakeBrowse.addSeries({ title: title })
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = data.mirrored
            const tab = openTab()
            const grid = find("seriesGrid", tab)
            tryVerify(() => grid.count === 3 && grid.itemAtIndex(2) !== null)
            // Each card's drawn span inside the grid, from left to right, once the cards have
            // come to rest.
            const spans = () => [0, 1, 2].map(i => {
                const card = find("seriesCardBody", grid.itemAtIndex(i))
                const x = card.mapToItem(grid, 0, 0).x
                return [x, x + card.width]
            }).sort((a, b) => a[0] - b[0])
            const gaps = () => {
                const s = spans()
                return [data.mirrored ? grid.width - s[2][1] : s[0][0], s[1][0] - s[0][1], s[2][0] - s[1][1]]
                    .map(v => Math.round(v))
            }
            tryCompare({ get value() { return JSON.stringify(gaps()) } }, "value", "[0,12,12]")
        }

        // In a phone-wide window the title stays inside its room, clear of the search button
        // beside it (Arabic's is the longest, and starts at the right).
        function test_titleFitsANarrowWindow_data() {
            return [{ tag: "ar 360", language: "ar", mirrored: true }, { tag: "de 360", language: "de" },
                    { tag: "ru 360", language: "ru" }]
        }
        function test_titleFitsANarrowWindow(data) {
            Localization.language = data.language
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = !!data.mirrored
            root.width = 360
            const tab = openTab()
            const title = find("seriesTitle", tab)
            waitForRendering(tab)
            verify(title.contentWidth <= title.width + 0.5, "the title drawn inside its room")
            verify(!title.truncated, "the title whole")
            verify(!overlaps(title, find("seriesSearch", tab)), "the title clear of the search button")
            verify(inside(find("seriesFilter", tab), tab), "the last button inside the window")
        }

        function test_seriesArrivingWhileHiddenHaveACardForTheKeys() {
            const tab = openTab()
            tab.visible = false
            tryVerify(() => FakeBrowse.calls.indexOf("loadSeriesForUser") >= 0)
            FakeBrowse.addSeries({ title: "Late" })
            tryCompare(tab.grid, "count", 1)
            tab.visible = true
            tab.forceActiveFocus()
            tryVerify(() => find("seriesCard_0", tab).current)  // its ring shows
            keyClick(Qt.Key_Return)
            compare(FakeBrowse.pushes.length, 1)
            compare(FakeBrowse.pushes[0].name, "Late")
        }

        function test_mousePagingAndRefresh() {
            for (let i = 0; i < 60; ++i)
                FakeBrowse.addSeries({ title: "Show " + i })
            FakeBrowse.addItem({ name: "Show 0 S01E01", type: "series" })
            const tab = openTab()
            tryVerify(() => FakeBrowse.calls.indexOf("initializeSeriesPagination") >= 0)
            FakeBrowse.addItem({ name: "Show 1 S01E01", type: "series" })  // later changes start nothing
            wait(20)
            compare(FakeBrowse.calls.filter(c => c === "initializeSeriesPagination").length, 1)

            // The wheel towards the end asks for the next page. Each turn starts a flick, and how
            // far the flicks carry per turn varies with the machine's load, so the wheel turns
            // until then within a time limit, not a count of turns (about 290 turns, 3 s, here).
            const grid = tab.grid
            verify(FakeBrowse.calls.indexOf("loadMoreSeries") < 0)
            const started = Date.now()
            while (FakeBrowse.calls.indexOf("loadMoreSeries") < 0 && Date.now() - started < 30000) {
                mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -120 * 10)
                wait(10)
            }
            verify(FakeBrowse.calls.indexOf("loadMoreSeries") >= 0)
            verify(grid.contentY - grid.originY >= grid.contentHeight - grid.height - 500)

            tryVerify(() => !grid.moving)
            // The mouse over a card lights it up.
            const shown = grid.itemAtIndex(grid.indexAt(40, grid.contentY + 40))
            const veil = find("hoverVeil", shown)
            compare(veil.opacity, 0)
            mouseMove(shown, 20, 20)
            tryVerify(() => veil.opacity > 0)
            mouseClick(grid.itemAtIndex(grid.indexAt(40, grid.contentY + 40)))
            compare(FakeBrowse.pushes.length, 1)
            compare(FakeBrowse.pushes[0].path, "/series-detail")

            grid.positionViewAtBeginning()
            mouseDrag(grid, 50, 20, 0, 250, Qt.LeftButton, Qt.NoModifier, 30)
            tryVerify(() => tab.model.refreshing)
            verify(FakeBrowse.calls.indexOf("pullToRefresh") >= 0)
            FakeBrowse.finishRefresh()
            tryVerify(() => !tab.model.refreshing)
        }
    }
}
