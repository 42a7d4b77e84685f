import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Browse
import Zuvelo.Screens.Browse.Testing
import Zuvelo.L10n

// The touch search screen over a steered catalogue and hosted search, driven by keys and mouse.
Item {
    id: root
    width: 900
    height: 800

    Component {
        id: stackComponent
        StackView {
            anchors.fill: parent
            focus: true
            initialItem: Item { objectName: "below" }
        }
    }
    Component { id: screenComponent; SearchScreen { tvLayout: false } }

    UiTestCase {
        name: "SearchScreen"
        when: windowShown

        function init() {
            root.LayoutMirroring.enabled = false
            root.width = 900
            FakeBrowse.reset()
            Localization.language = "en"
        }

        function openScreen() {
            const stack = createTemporaryObject(stackComponent, root)
            stack.push(screenComponent, {}, StackView.Immediate)
            const page = stack.currentItem
            tryVerify(() => focused() && focused().objectName === "searchField")
            return page
        }
        function type(text) {
            for (const c of text)
                keyClick(c)
        }
        function names(page) {
            const list = []
            const results = page.model.results
            for (let i = 0; i < results.count; ++i)
                list.push(results.data(results.index(i, 0), Qt.UserRole + 1))
            return list
        }
        function searched(page) { return !page.model.searching }
        // The card the list shows for a result (not a pooled one on its way out).
        function card(page, index) {
            const list = find("resultList", page)
            tryVerify(() => list.itemAtIndex(index) !== null && !list.moving)
            waitForRendering(list)
            return list.itemAtIndex(index)
        }
        function snack(page) { return find("searchSnackBar", page) }

        function test_typingSearchesAfterAPauseAndRemembersIt() {
            FakeBrowse.addItem({ name: "Avatar", type: "vod" })
            FakeBrowse.addItem({ name: "Avalon", type: "vod" })
            FakeBrowse.suggestionAnswers = { "ava": ["Avatar", "Avalon"] }
            const page = openScreen()
            page.model.searchDelay = 600  // the keys below come well within it, even under load
            type("ava")  // quicker than the pause: one search, for "ava"
            verify(page.model.searching)
            verify(find("searchBusy", page).visible)
            tryVerify(() => searched(page))
            compare(page.model.searchesRun, 1)
            compare(FakeBrowse.recent, ["ava"])
            compare(names(page), ["Avatar", "Avalon"])
            compare(find("resultCount", page).text, "2 results")  // the in-memory search: no "+"
            tryVerify(() => find("suggestionPanel", page).visible)
            compare(FakeBrowse.calls.filter(c => c.startsWith("getSearchSuggestions")), ["getSearchSuggestions(ava)"])

            // Down walks into the suggestions and past the last one on to the results; Return takes
            // one into the field and hides them.
            keyClick(Qt.Key_Down)
            verify(find("suggestionList", page).activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            verify(find("resultList", page).activeFocus)
            keyClick(Qt.Key_Up)
            verify(find("sortChips", page).activeFocus)
            keyClick(Qt.Key_Down)
            verify(find("suggestionList", page).activeFocus)
            keyClick(Qt.Key_Return)
            compare(page.model.query, "Avalon")
            compare(find("searchField", page).text, "Avalon")
            verify(!find("suggestionPanel", page).visible)
            compare(focused().objectName, "searchField")  // the keys went with the text
            tryVerify(() => searched(page))
            compare(FakeBrowse.recent, ["Avalon", "ava"])

            // One letter asks for no suggestions; blanks search but are neither recorded nor suggested.
            page.model.clear()
            type("a")
            tryVerify(() => searched(page))
            compare(FakeBrowse.recent, ["a", "Avalon", "ava"])
            page.model.clear()
            type("   ")
            verify(page.model.searching)
            tryVerify(() => searched(page))
            wait(350)
            compare(FakeBrowse.recent, ["a", "Avalon", "ava"])
            compare(FakeBrowse.calls.filter(c => c.startsWith("getSearchSuggestions")).length, 1)
        }

        function test_recentSearchesByKeysAndMouse() {
            FakeBrowse.recent = ["heat", "up"]
            FakeBrowse.addItem({ name: "Up", type: "vod" })
            const page = openScreen()
            tryVerify(() => find("recentList", page).visible)
            keyClick(Qt.Key_Down)
            verify(find("recentList", page).activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(find("searchField", page).text, "up")
            tryVerify(() => searched(page))
            compare(FakeBrowse.recent, ["up", "heat"])
            compare(names(page), ["Up"])

            mouseClick(find("searchClear", page))
            compare(find("searchField", page).text, "")
            tryVerify(() => find("recentList", page).visible)
            compare(focused().objectName, "searchField")
            mouseClick(find("removeRecent_1", page))
            compare(FakeBrowse.recent, ["up"])
            mouseClick(find("clearRecent", page))
            compare(page.model.recentSearches, [])
            tryVerify(() => find("searchIntro", page).visible)
            compare(find("searchIntro", page).text, "Search Content")

            // Escape leaves the page.
            const stack = page.StackView.view
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
        }

        // The header's back control: Right goes on to the field, a click leaves the page.
        function test_headerBackControl() {
            const page = openScreen()
            const stack = page.StackView.view
            const back = find("searchBack", page)
            back.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Right)
            compare(focused().objectName, "searchField")
            mouseClick(back)
            tryCompare(stack, "depth", 1)
        }

        function test_filterSortAndOpenResults() {
            FakeBrowse.addItem({ id: "m1", name: "Star Hunt", type: "vod", rating: "6.5", year: "2001", duration: "95" })
            FakeBrowse.addItem({ id: "l1", name: "Star News", type: "live" })
            FakeBrowse.addItem({ id: "m2", name: "Star Quest", type: "vod", rating: "8.1", year: "1999" })
            FakeBrowse.addSeries({ id: "1234", title: "Star Saga", year: "2010" })
            FakeBrowse.addSeries({ id: "abc", title: "Star Tales" })
            const page = openScreen()
            type("star")
            tryVerify(() => searched(page))
            compare(names(page).length, 5)
            tryVerify(() => findChild(page, "details_0"))
            // A result's rating stands at the row's end, not over the start of its title.
            for (const i of [0, 1, 2, 3, 4]) {
                const rating = find("rating_" + i, page)
                if (rating.width > 0)
                    verify(rating.mapToItem(page, 0, 0).x > page.width / 2, "rating " + i)
            }

            // The type chips and the sort bar only reorder what is held: no new search.
            const runs = page.model.searchesRun
            mouseClick(find("chip_vod", page))
            compare(names(page).sort(), ["Star Hunt", "Star Quest"])
            mouseClick(find("chip_ratingDesc", page))
            compare(names(page), ["Star Quest", "Star Hunt"])
            compare(find("details_1", page).text, "2001 \u2022 95 min")
            compare(page.model.searchesRun, runs)
            mouseClick(find("chip_live", page))
            compare(names(page), ["Star News"])
            mouseClick(find("chip_series", page))
            compare(names(page).sort(), ["Star Saga", "Star Tales"])
            mouseClick(find("chip_nameAsc", page))

            // A series with a numeric id loads by id, another by its name; then its page opens.
            mouseClick(card(page, 0))
            tryVerify(() => FakeBrowse.pushes.length === 1)
            compare(FakeBrowse.calls.filter(c => c.startsWith("fetchSeries")), ["fetchSeriesById(1234)"])
            compare(FakeBrowse.pushes[0].path, "/series-detail")
            compare(FakeBrowse.pushes[0].name, "Star Saga")
            FakeBrowse.failing = ["fetchSeries"]
            mouseClick(card(page, 1))
            tryVerify(() => snack(page).visible)
            compare(FakeBrowse.calls.filter(c => c.startsWith("fetchSeries"))[1], "fetchSeriesByTitle(Star Tales)")
            compare(find("snackBarText", snack(page)).text, "Error loading series: connection reset")
            verify(!find("seriesLoadingDialog", page).visible)

            // A movie plays, by the keys: Tab from the chips down into the results.
            mouseClick(find("chip_All", page))
            mouseClick(find("chip_relevance", page))
            const list = find("resultList", page)
            list.forceActiveFocus()
            list.currentIndex = names(page).indexOf("Star Hunt")
            keyClick(Qt.Key_Return)
            compare(FakeBrowse.pushes[1].path, "/player")
            compare(FakeBrowse.pushes[1].name, "Star Hunt")

            // Nothing of a type: the empty state offers to clear the filter.
            page.model.clear()
            FakeBrowse.failing = []
            page.focusField()
            type("quest")
            tryVerify(() => searched(page))
            mouseClick(find("chip_live", page))
            compare(find("noResults", page).text, "No Results Found")
            mouseClick(find("clearFilters", page))
            compare(names(page), ["Star Quest"])
        }

        // Right to left a result's name starts at the right, beside its picture.
        function test_mirroredResultsReadFromTheRight() {
            FakeBrowse.addItem({ id: "m1", name: "Star Hunt", type: "vod", rating: "6.5", year: "2001" })
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = true
            const page = openScreen()
            type("star")
            tryVerify(() => searched(page))
            const name = find("name_0", card(page, 0))
            compare(name.effectiveHorizontalAlignment, Text.AlignRight)
            root.LayoutMirroring.enabled = false
        }

        // In a phone-wide window the type chips do not fit beside the result count: the strip
        // cuts them at its edge, which keeps clear of the count (reading either way).
        function test_typeChipsKeepClearOfTheCount_data() {
            return [
                { tag: "420 fr", language: "fr" },
                { tag: "420 ru", language: "ru" },
                { tag: "420 ar", language: "ar", mirrored: true },
            ]
        }
        function test_typeChipsKeepClearOfTheCount(data) {
            for (let i = 0; i < 12; ++i)
                FakeBrowse.addItem({ id: "m" + i, name: "Star " + i, type: "vod" })
            Localization.language = data.language
            root.LayoutMirroring.childrenInherit = true
            root.LayoutMirroring.enabled = data.mirrored === true
            root.width = 420
            const page = openScreen()
            type("star")
            tryVerify(() => searched(page))
            const chips = find("typeChips", page)
            const count = find("resultCount", page)
            waitForRendering(count)
            verify(chips.contentWidth > chips.width, "the chips fit: nothing to show")
            const strip = chips.mapToItem(page, 0, 0).x
            const label = count.mapToItem(page, 0, 0).x
            const gap = data.mirrored ? strip - (label + count.width) : label - (strip + chips.width)
            verify(gap >= chips.spacing, "the count " + gap + " px from the chips")
            verify(label >= 0 && label + count.width <= page.width)
        }

        function test_olderSearchesNeverOverwriteNewerOnes() {
            FakeBrowse.addItem({ name: "Slowpoke Rodriguez", type: "vod" })
            FakeBrowse.addItem({ name: "Heat", type: "vod" })
            FakeBrowse.addItem({ name: "Up", type: "vod" })
            const page = openScreen()
            // In memory: the first search answers after the second.
            page.model.query = "slowpoke"
            tryCompare(page.model, "searchesRun", 1)
            page.model.query = "heat"
            tryVerify(() => searched(page))
            compare(names(page), ["Heat"])
            wait(600)
            compare(names(page), ["Heat"])

            // Through the hosted search, answers released in the wrong order.
            FakeBrowse.failing = ["local"]
            FakeBrowse.holdHosted = true
            page.model.query = "he"
            tryVerify(() => FakeBrowse.heldHosted() === 1)
            page.model.query = "up"
            tryVerify(() => FakeBrowse.heldHosted() === 2)
            FakeBrowse.releaseHosted("up")
            tryVerify(() => searched(page))
            compare(names(page), ["Up"])
            FakeBrowse.releaseHosted("he")
            wait(100)
            compare(names(page), ["Up"])
        }

        function test_failedHostedSearchAndNoUser() {
            FakeBrowse.addItem({ name: "Heat", type: "vod" })
            FakeBrowse.failing = ["local", "hosted"]
            const page = openScreen()
            type("heat")
            tryVerify(() => snack(page).visible)
            verify(searched(page))
            verify(!page.model.loadingMore)
            compare(find("snackBarText", snack(page)).text, "Search failed. Please try again.")
            verify(!Qt.colorEqual(snack(page).color, "#2E7D32"))  // red, not the success green

            // Signed out: no results, nothing recorded, no suggestions.
            FakeBrowse.failing = []
            FakeBrowse.userId = ""
            page.model.clear()
            FakeBrowse.recent = []
            page.focusField()
            type("heat")
            tryVerify(() => searched(page))
            wait(350)
            compare(names(page), [])
            compare(find("noResults", page).text, "No Results Found")
            compare(FakeBrowse.recent, [])
            compare(FakeBrowse.calls.filter(c => c.startsWith("getSearchSuggestions")), [])
        }
    }
}
