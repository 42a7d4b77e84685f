import QtQuick
import QtTest
import Zuvelo.Screens.TV
import Zuvelo.Screens.TV.Testing
import Zuvelo.L10n

// The TV home: the hero banner's keys and rotation, the rows under it, the focus moves between
// them and out to the sidebar, and the loading and empty views.
Item {
    id: root
    width: 1280
    height: 720

    FakeTVCatalogue { id: catalogue }
    Component { id: tabComponent; HomeTabTV { anchors.fill: parent } }
    Component { id: sizedTabComponent; HomeTabTV { width: 1180 } }
    Component { id: heroComponent; TVHeroSection { width: 1000; viewHeight: 720; autoRotate: false } }
    SignalSpy { id: navigation; target: TVServices; signalName: "navigationRequested" }

    TestCase {
        name: "TVHome"
        when: windowShown

        function init() {
            catalogue.reset()
            TVServices.source = catalogue
            navigation.clear()
        }

        function cleanup() {
            Localization.language = "en"
        }

        function heroItems(count, extra) {
            const items = []
            for (let i = 0; i < count; ++i)
                items.push(Object.assign({ id: "h" + i, title: "Hero " + i }, extra || {}))
            return items
        }

        function createHero(properties) {
            const hero = createTemporaryObject(heroComponent, root, properties)
            verify(hero)
            return hero
        }

        function createTab(properties) {
            const tab = createTemporaryObject(tabComponent, root, Object.assign({ shouldHaveFocus: true }, properties || {}))
            verify(tab)
            return tab
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, root, { target: target, signalName: signalName })
        }
        Component { id: spyComponent; SignalSpy { } }

        // The table of the banner's keys, from each button.
        function test_heroKeys() {
            const hero = createHero({ items: heroItems(2), hasFocus: true })
            const play = spy(hero, "play")
            const info = spy(hero, "info")
            const out = spy(hero, "navigateOut")
            hero.focusPlayButton()
            verify(hero.playButton.activeFocus)

            keyClick(Qt.Key_Up)
            verify(hero.playButton.activeFocus)
            compare(out.count, 0)
            keyClick(Qt.Key_Right)
            compare(hero.focusedButton, 1)
            verify(hero.infoButton.activeFocus)
            keyClick(Qt.Key_Return)
            compare(info.count, 1)
            compare(info.signalArguments[0][0].id, "h0")
            keyClick(Qt.Key_Right)
            compare(out.signalArguments[0][0], TVFocus.Right)
            keyClick(Qt.Key_Left)
            verify(hero.playButton.activeFocus)
            keyClick(Qt.Key_Left)
            compare(out.signalArguments[1][0], TVFocus.Left)
            keyClick(Qt.Key_Down)
            compare(out.signalArguments[2][0], TVFocus.Down)
            keyClick(Qt.Key_Enter)
            compare(play.count, 1)
            compare(play.signalArguments[0][1], 0)
            // The mouse reaches the same actions.
            mouseClick(hero.infoButton)
            compare(info.count, 2)
        }

        // After each rotation the buttons act on the item now shown; after the last comes the first.
        function test_heroRotatesAndWraps() {
            const hero = createHero({ items: heroItems(3), hasFocus: true, autoRotate: true,
                                      rotationInterval: 150, fadeDuration: 10 })
            const info = spy(hero, "info")
            const play = spy(hero, "play")
            hero.focusPlayButton()
            tryCompare(hero, "currentIndex", 1)
            let shown = hero.currentIndex
            keyClick(Qt.Key_Return)
            compare(play.signalArguments[0][1], shown)
            keyClick(Qt.Key_Right)
            tryCompare(hero, "currentIndex", 2)
            shown = hero.currentIndex
            keyClick(Qt.Key_Return)
            compare(info.signalArguments[0][0].id, "h" + shown)
            compare(hero.focusedButton, 1)
            tryCompare(hero, "currentIndex", 0)
            verify(findChild(hero, "heroIndicators").visible)
        }

        function test_singleItemNeitherRotatesNorShowsIndicators() {
            const hero = createHero({ items: heroItems(1), autoRotate: true, rotationInterval: 20, fadeDuration: 5 })
            wait(120)
            compare(hero.currentIndex, 0)
            verify(!findChild(hero, "heroIndicators").visible)
            verify(!findChild(hero, "heroRotation").running)
        }

        function test_heroFacts_data() {
            return [
                { tag: "none", extra: {}, facts: false, dot: false },
                { tag: "year and duration", extra: { year: "2021", duration: "1h 52m" }, facts: true, dot: true },
                { tag: "year only", extra: { year: "2021" }, facts: true, dot: false },
                { tag: "rating only", extra: { rating: 7.46 }, facts: true, dot: false, rating: "★ 7.5" },
            ]
        }
        function test_heroFacts(data) {
            const hero = createHero({ items: heroItems(1, data.extra) })
            compare(findChild(hero, "heroFacts").visible, data.facts)
            compare(findChild(hero, "heroFactsDot").visible, data.dot)
            if (data.rating)
                compare(findChild(hero, "heroRating").text, data.rating)
        }

        function test_heroShowsFourGenres() {
            const hero = createHero({ items: heroItems(1, { genres: ["A", "B", "C", "D", "E"] }) })
            compare(findChild(hero, "heroGenres").text, "A • B • C • D")
        }

        // A long title, facts, genres and a long overview stay inside the banner in a short
        // window; a tall one shows the overview's three lines.
        function test_heroFitsItsWindow_data() {
            return [
                { tag: "800x600", viewHeight: 600, width: 620 },
                { tag: "1280x720", viewHeight: 720, width: 1000, lines: 3 },
            ]
        }
        function test_heroFitsItsWindow(data) {
            const words = "An exiled prince returns to the city of his birth and must outrun a powerful syndicate "
            const hero = createHero({ width: data.width, viewHeight: data.viewHeight, items: heroItems(1, {
                title: "The Mirage of Berlin and the Long Night of the Returning Prince (1997)",
                year: "1997", rating: 4, genres: ["Sci-Fi", "Documentary"], overview: words + words + words + words
            }) })
            const title = findChild(hero, "heroTitle")
            const overview = findChild(hero, "heroOverview")
            tryVerify(() => title.lineCount === 2)
            waitForRendering(hero)
            verify(title.mapToItem(hero, 0, 0).y >= 0, "the title starts inside the banner")
            verify(findChild(hero, "heroFacts").mapToItem(hero, 0, 0).y >= 0, "the facts start inside the banner")
            verify(overview.visible)
            if (data.lines)
                compare(overview.lineCount, data.lines)
        }

        // An image that cannot be had leaves a grey banner with an error icon: above the title and
        // facts, never over them; a banner too short to hold it above them shows none.
        function test_failedBackdropIconStaysOffTheText_data() {
            return [
                { tag: "1280x720", viewHeight: 720, width: 1000, shown: true },
                { tag: "800x600", viewHeight: 600, width: 620, shown: false },
            ]
        }
        function test_failedBackdropIconStaysOffTheText(data) {
            const hero = createHero({ width: data.width, viewHeight: data.viewHeight, items: heroItems(1, {
                title: "The Mirage of Berlin and the Long Night of the Returning Prince (1997)", year: "1997",
                rating: 4, overview: "An exiled prince returns to the city of his birth and must outrun a powerful syndicate. ".repeat(4),
                backdropUrl: "http://127.0.0.1:9/backdrop.jpg"
            }) })
            tryCompare(findChild(hero, "heroBackdrop"), "status", Image.Error, 10000)
            const icon = findChild(hero, "heroImageError")
            waitForRendering(hero)
            compare(icon.visible, data.shown)
            if (!data.shown)
                return
            const box = (item) => item.mapToItem(hero, 0, 0, item.width, item.height)
            const drawn = box(icon)
            verify(drawn.y >= 0, "the icon starts inside the banner")
            for (const name of ["heroFacts", "heroTitle", "heroOverview", "heroPlay"]) {
                const text = box(findChild(hero, name))
                verify(drawn.y + drawn.height <= text.y, "the icon runs " + (drawn.y + drawn.height - text.y)
                       + " px over " + name)
            }
        }

        function waitForContent(tab) {
            tryVerify(() => tab.showsContent && tab.controller.rows.count > 0, 5000)
            tryVerify(() => tab.hero.playButton.activeFocus)
        }

        function rowTitles(tab) {
            const titles = []
            for (let i = 0; i < tab.controller.rows.count; ++i)
                titles.push(tab.row(i).title)
            return titles
        }

        // The ids of a row's first count cards.
        function cardIds(tab, row, count) {
            const ids = []
            for (let i = 0; i < count; ++i)
                ids.push(tab.row(row).itemAt(i).id)
            return ids
        }

        function test_heroAndRowsFromTheCatalogue() {
            catalogue.generateMixed(20, 40)
            const tab = createTab()
            waitForContent(tab)
            compare(rowTitles(tab), ["New Movies", "Trending Movies", "You Might Like", "Popular Channels",
                                     "Featured Channels"])
            // The hero shows the first five of "You Might Like", which is also a row.
            compare(tab.controller.heroItems.map(item => item.id), cardIds(tab, 2, 5))
            compare(findChild(tab.row(0), "rowList").count, 15)
        }

        function test_liveOnlyCatalogueHeroShowsTheFirstItems() {
            catalogue.generate(12, [])
            const tab = createTab()
            waitForContent(tab)
            compare(rowTitles(tab), ["Popular Channels", "Featured Channels"])
            compare(tab.controller.heroItems.map(item => item.title),
                    ["Channel 0", "Channel 1", "Channel 2", "Channel 3", "Channel 4"])
        }

        function focusedColumn(tab, row) {
            verify(tab.zone === "content")
            compare(tab.currentRow, row)
            verify(findChild(tab.row(row), "rowList").activeFocus)
            return tab.row(row).currentIndex
        }

        // Down and up between the hero and the rows: a row is entered at the column of the row left,
        // the hero is always entered on Play, and Left leads from a row's start to the hero and on
        // to the sidebar.
        function test_focusMovesBetweenHeroAndRows() {
            catalogue.generateMixed(3, 40)
            const tab = createTab()
            const back = spy(tab, "returnToSidebar")
            waitForContent(tab)

            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 0), 0)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            compare(focusedColumn(tab, 0), 3)
            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 1), 3)
            // The page scrolls the whole row into view.
            tryVerify(() => {
                const row = tab.row(1)
                const y = row.mapToItem(tab.page, 0, 0).y
                return y >= 0 && y + row.height <= tab.page.height
            })
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Up)
            compare(focusedColumn(tab, 0), 4)
            keyClick(Qt.Key_Up)
            verify(tab.hero.playButton.activeFocus)
            compare(tab.zone, "hero")
            tryCompare(tab.page, "contentY", 0)
            // From More Info, Right also goes down, to row 0's remembered column.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(focusedColumn(tab, 0), 4)
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 2), 4)
            // "Popular Channels" holds three items: the column is limited to its last.
            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 3), 2)
            tryVerify(() => tab.page.contentY > 0)
            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 4), 2)
            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 4), 2)
            // Back from inside the tab hands the keys to the sidebar.
            keyClick(Qt.Key_Escape)
            compare(back.count, 1)
            keyClick(Qt.Key_Left); keyClick(Qt.Key_Left)
            compare(back.count, 1)
            // From the last row's start to Play, which comes into view at the top of the page.
            keyClick(Qt.Key_Left)
            verify(tab.hero.playButton.activeFocus)
            tryCompare(tab.page, "contentY", 0)
            keyClick(Qt.Key_Left)
            compare(back.count, 2)
        }

        // The row titles drawn in the page's view, every row item counted (one being replaced
        // while the page scrolls shows its title twice).
        function titlesInView(tab) {
            const titles = []
            const column = tab.hero.parent
            for (let i = 0; i < column.children.length; ++i) {
                const title = findChild(column.children[i], "rowTitle")
                if (!title || !title.visible || !column.children[i].visible)
                    continue
                const y = title.mapToItem(tab.page, 0, 0).y
                if (y + title.height > 0 && y < tab.page.height)
                    titles.push(title.text)
            }
            return titles
        }

        // Down to the last row, in windows of several heights, one resized on the way or there:
        // at every frame the page stays within its end and draws each row title once; at rest the
        // last row shows whole, and a Down more moves nothing.
        function test_lastRowStaysInView_data() {
            return [
                { tag: "2 rows at 1280x720", catalogue: "live", height: 720 },
                { tag: "2 rows of one item at 1920x1080", catalogue: "one", height: 1080 },
                { tag: "3 rows at 1024x600", catalogue: "movies", height: 600 },
                { tag: "5 rows at 1920x1080", catalogue: "mixed", height: 1080 },
                { tag: "5 rows, grown to 1080 while scrolling", catalogue: "mixed", height: 720, resize: 1080, scrolling: true },
                { tag: "3 rows, shrunk to 600 while scrolling", catalogue: "movies", height: 1080, resize: 600, scrolling: true },
                { tag: "5 rows, grown to 920 on the last row", catalogue: "mixed", height: 720, resize: 920 },
                { tag: "5 rows, shrunk to 600 on the last row", catalogue: "mixed", height: 720, resize: 600 },
            ]
        }
        function test_lastRowStaysInView(data) {
            if (data.catalogue === "one")
                catalogue.addItem({ id: "a", name: "Only channel", type: "live", group: "News" })
            else if (data.catalogue === "live")
                catalogue.generate(12, [])
            else if (data.catalogue === "movies")
                catalogue.generateMovies(40, "Action")
            else
                catalogue.generateMixed(20, 40)
            const tab = createTemporaryObject(sizedTabComponent, root, { height: data.height, shouldHaveFocus: true })
            verify(tab)
            waitForContent(tab)
            const page = tab.page
            const last = tab.controller.rows.count - 1
            const frames = []
            const sample = () => frames.push({ y: page.contentY, extent: Math.max(0, page.contentHeight - page.height),
                                               titles: titlesInView(tab) })
            const window = tab.Window.window
            window.frameSwapped.connect(sample)
            try {
                for (let i = 0; i < last; ++i)
                    keyClick(Qt.Key_Down)
                const before = page.contentY
                keyClick(Qt.Key_Down)
                compare(focusedColumn(tab, last), 0)
                if (data.scrolling) {
                    tryVerify(() => page.contentY !== before)
                    tab.height = data.resize
                }
                // At rest: the last row whole in view.
                const lastRow = tab.row(last)
                const inView = () => {
                    const y = lastRow.mapToItem(page, 0, 0).y
                    return y >= 0 && y + lastRow.height <= page.height
                }
                tryVerify(inView)
                wait(400)                               // longer than a scroll
                if (data.resize && !data.scrolling) {
                    tab.height = data.resize
                    wait(400)
                }
                verify(inView(), "the last row runs " + (lastRow.mapToItem(page, 0, 0).y + lastRow.height - page.height)
                       + " px past the page's lower edge")
                const rest = page.contentY
                keyClick(Qt.Key_Down)
                compare(focusedColumn(tab, last), 0)
                wait(400)
                compare(page.contentY, rest)
                verify(frames.length > 0)
                frames.push({ y: page.contentY, extent: Math.max(0, page.contentHeight - page.height), titles: titlesInView(tab) })
                frames.forEach((frame, i) => {
                    verify(frame.y <= frame.extent + 0.5, "frame " + i + " shows " + (frame.y - frame.extent) + " px past the page's end")
                    compare(new Set(frame.titles).size, frame.titles.length, "frame " + i + " draws a title twice: " + frame.titles)
                })
            } finally {
                window.frameSwapped.disconnect(sample)
            }
        }

        // The focused card grows past its cell, over the strip's space around it: its ring
        // covers neither its row's title above nor the next row's title below.
        function test_focusedCardCoversNoTitle() {
            catalogue.generateMixed(20, 40)
            const tab = createTab()
            waitForContent(tab)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(focusedColumn(tab, 1), 0)
            const ring = findChild(findChild(tab.row(1), "rowList").itemAtIndex(0), "focusRing")
            tryCompare(ring.parent, "scale", 1.1)
            verify(ring.visible)
            const area = (item) => item.mapToItem(tab, 0, 0, item.width, item.height)
            const look = area(ring)
            const above = area(findChild(tab.row(1), "rowTitle"))
            const below = area(findChild(tab.row(2), "rowTitle"))
            verify(look.y >= above.y + above.height, "the ring runs " + (above.y + above.height - look.y) + " px over its row's title")
            verify(look.y + look.height <= below.y, "the ring runs " + (look.y + look.height - below.y) + " px over the next row's title")
        }

        // Back from a lower row, then in again from the sidebar: the keys land on Play, in view.
        function test_enteringAgainShowsPlay() {
            catalogue.generateMixed(3, 40)
            const tab = createTab()
            waitForContent(tab)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Down)
            tryVerify(() => tab.page.contentY > 0)
            keyClick(Qt.Key_Escape)
            tab.shouldHaveFocus = false                // the shell's sidebar has the keys
            tab.shouldHaveFocus = true
            tryVerify(() => tab.hero.playButton.activeFocus)
            tryCompare(tab.page, "contentY", 0)
        }

        function test_selectingOpensThePlayer() {
            catalogue.generateMixed(3, 40)
            const tab = createTab()
            waitForContent(tab)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/player")
            compare(catalogue.idOf(navigation.signalArguments[0][1]), tab.row(0).itemAt(1).id)
            // A click on a card opens it too.
            mouseClick(findChild(tab.row(0), "rowList").itemAtIndex(0))
            compare(catalogue.idOf(navigation.signalArguments[1][1]), tab.row(0).itemAt(0).id)
        }

        // Play opens the very item the hero shows, not an item of the catalogue found by its id.
        function test_heroPlaysItsOwnItem() {
            catalogue.addItem({ id: "dup", name: "Dup channel", type: "live", group: "News" })
            catalogue.addItem({ id: "dup", name: "Dup film", type: "vod", group: "Action",
                                backdropPath: "/b.jpg", rating: 8.1, year: "2020", overview: "A film." })
            const tab = createTab()
            waitForContent(tab)
            compare(tab.controller.heroItems.length, 1)
            compare(tab.controller.heroItems[0].title, "Dup film")
            verify(tab.controller.heroItems[0].backdropUrl.endsWith("/t/p/original/b.jpg"))
            keyClick(Qt.Key_Return)
            compare(catalogue.nameOf(navigation.signalArguments[0][1]), "Dup film")
        }

        // More Info opens the item's own detail page.
        function test_heroInfoOpensTheDetail_data() {
            return [{ tag: "film", type: "vod", page: "MovieDetailScreen", property: "movie" },
                    { tag: "live", type: "live", page: "LiveTVChannelDetailScreen", property: "channel" }]
        }
        function test_heroInfoOpensTheDetail(data) {
            catalogue.addItem({ id: "x1", name: "Only item", type: data.type, group: "Action" })
            const tab = createTab()
            waitForContent(tab)
            const details = spy(tab.controller, "detailsRequested")
            // The banner may take its focus again as its first item arrives: Right until More Info.
            tryVerify(() => {
                if (tab.hero.playButton.activeFocus)
                    keyClick(Qt.Key_Right)
                return tab.hero.infoButton.activeFocus
            })
            keyClick(Qt.Key_Return)
            compare(navigation.count, 0)
            compare(details.count, 1)
            compare(details.signalArguments[0][0], data.page)
            compare(catalogue.idOf(details.signalArguments[0][1][data.property]), "x1")
        }

        // A new catalogue adds rows; the player and other notifications do not. The banner keeps
        // its items while it holds the keys, and takes the new ones once they move to a row.
        function test_rowsFollowTheCatalogue() {
            catalogue.generate(5, [])
            const tab = createTab()
            waitForContent(tab)
            compare(rowTitles(tab), ["Popular Channels", "Featured Channels"])
            const titles = () => tab.controller.heroItems.map(item => item.title)
            const shown = titles()
            catalogue.loading = true
            wait(50)
            compare(titles(), shown)
            catalogue.generateMixed(5, 20)
            tryVerify(() => tab.controller.rows.count === 5)
            tryVerify(() => tab.hero.playButton.activeFocus)
            compare(titles(), shown)
            keyClick(Qt.Key_Down)
            tryVerify(() => titles()[0].startsWith("Film"))
            compare(titles(), cardIds(tab, 4, 5).map(id => "Film " + id.substring(2)))  // "You Might Like"
        }

        // Films arriving in a later batch while the user is on a card of a channel row: that row
        // and its cards stay as they were, the film rows come below, and Select plays the card
        // the user was on.
        function test_filmsBatchKeepsTheFocusedItem() {
            catalogue.generate(30, [])
            const tab = createTab()
            waitForContent(tab)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            compare(focusedColumn(tab, 1), 3)
            const titles = rowTitles(tab)
            const shown = [cardIds(tab, 0, tab.row(0).count), cardIds(tab, 1, tab.row(1).count)]
            const focused = tab.row(1).itemAt(3).id
            wait(400)                                  // the page's scroll to the row has ended
            const y = tab.page.contentY

            catalogue.generateMovies(40, "Action")
            tryVerify(() => tab.controller.rows.count > titles.length, 5000)
            compare(rowTitles(tab).slice(0, titles.length), titles)
            compare(cardIds(tab, 0, shown[0].length), shown[0])
            compare(cardIds(tab, 1, shown[1].length), shown[1])
            compare(focusedColumn(tab, 1), 3)
            fuzzyCompare(tab.page.contentY, y, 1)
            keyClick(Qt.Key_Return)
            compare(catalogue.idOf(navigation.signalArguments[0][1]), focused)
        }

        function test_loadingViewShowsProgressAndLeadsBack() {
            catalogue.loading = true
            catalogue.message = "Getting your content ready..."
            catalogue.progress = 0.3
            const tab = createTab()
            const back = spy(tab, "returnToSidebar")
            tryVerify(() => tab.statusView.activeFocus)
            verify(findChild(tab, "homeLoadingView").visible)
            compare(findChild(tab, "homeLoadingMessage").text, "Getting your content ready...")
            compare(findChild(tab, "homeLoadingPercent").text, "30%")
            compare(findChild(tab, "homeLoadingDetail").text, "Preparing your personalized content...")
            keyClick(Qt.Key_Left)
            compare(back.count, 1)
            // The first items arrive: the count shows until the rows are computed.
            catalogue.generate(3, [])
            compare(findChild(tab, "homeLoadingDetail").text, "3 items ready")
            tryVerify(() => tab.showsContent)
        }

        // An account without a playlist: the page says so, its button reads the account again
        // (keys or mouse), and Left still leads to the sidebar with settings and sign-out.
        function test_accountWithoutAPlaylistOffersToCheckAgain() {
            catalogue.withoutPlaylist = true
            const tab = createTab()
            const back = spy(tab, "returnToSidebar")
            const check = findChild(tab, "homeCheckAgain")
            tryVerify(() => check.activeFocus)
            verify(findChild(tab, "homeNoPlaylistView").visible)
            verify(!findChild(tab, "homeEmptyView").visible)
            compare(findChild(tab, "homeNoPlaylistTitle").text, "No playlist on this account yet")
            keyClick(Qt.Key_Return)
            compare(catalogue.loadRequests, 1)
            mouseClick(check)
            compare(catalogue.loadRequests, 2)
            keyClick(Qt.Key_Left)
            compare(back.count, 1)
            // A playlist arrives: the page gives way to the loading view and the rows.
            catalogue.withoutPlaylist = false
            verify(!findChild(tab, "homeNoPlaylistView").visible)
            catalogue.generateMixed(5, 20)
            tryVerify(() => tab.showsContent)
        }

        // A load that failed is not an empty library: the page says what went wrong (with no
        // password of the playlist address), its button loads again (keys or mouse), and Left
        // still leads to the sidebar.
        function test_failedLoadSaysSoAndOffersToTryAgain() {
            catalogue.error = "Failed to load content: http://provider/get.php?username=u&password=hunter2 answered 404"
            const tab = createTab()
            const back = spy(tab, "returnToSidebar")
            const retry = findChild(tab, "homeRetry")
            tryVerify(() => retry.activeFocus)
            verify(findChild(tab, "homeLoadErrorView").visible)
            verify(!findChild(tab, "homeEmptyView").visible)
            compare(findChild(tab, "homeLoadErrorTitle").text, "Your channels could not be loaded")
            const detail = findChild(tab, "homeLoadErrorDetail").text
            verify(detail.indexOf("404") >= 0)
            verify(detail.indexOf("hunter2") < 0)
            keyClick(Qt.Key_Return)
            compare(catalogue.loadRequests, 1)
            mouseClick(retry)
            compare(catalogue.loadRequests, 2)
            keyClick(Qt.Key_Left)
            compare(back.count, 1)
            // The next load works: the page gives way to the rows.
            catalogue.error = ""
            verify(!findChild(tab, "homeLoadErrorView").visible)
            catalogue.generateMixed(5, 20)
            tryVerify(() => tab.showsContent)
        }

        function test_emptyViewLeadsBack_data() {
            return [{ tag: "left", key: Qt.Key_Left }, { tag: "back", key: Qt.Key_Escape }]
        }
        function test_emptyViewLeadsBack(data) {
            const tab = createTab()
            const back = spy(tab, "returnToSidebar")
            tryVerify(() => tab.statusView.activeFocus)
            verify(findChild(tab, "homeEmptyView").visible)
            compare(findChild(tab, "homeEmptyTitle").text, "No Content Available")
            Localization.language = "de"
            compare(findChild(tab, "homeEmptyTitle").text, "Keine Inhalte verfügbar")
            keyClick(data.key)
            compare(back.count, 1)
        }
    }
}
