import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.Testing
import Zuvelo.Screens.Details
import Zuvelo.Screens.Details.Testing
import Zuvelo.L10n

// The four detail pages on a page stack, driven by key events (and a few clicks) over services
// the tests steer.
Item {
    id: root
    width: 1280
    height: 800
    LayoutMirroring.childrenInherit: true

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        initialItem: Item { objectName: "basePage" }
    }

    // What the router stacks for "/player" when a test asks for it: a page that takes the keys,
    // as the player does, and counts the Returns it gets.
    property bool standInPlayer: false
    Component {
        id: playerStandIn
        FocusScope {
            objectName: "playerStandIn"
            focus: true
            property int returns: 0
            Keys.onReturnPressed: returns++
        }
    }
    // The app's style fades a dialog out; the plain style of the tests closes it at once.
    Transition {
        id: fadeOut
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
    }
    Connections {
        target: FakeDetails
        function onNavigated(mode, location) {
            if (root.standInPlayer && mode === "push" && location === "/player")
                stack.push(playerStandIn)
        }
    }

    UiTestCase {
        name: "DetailPages"
        when: windowShown

        function focusedName() { return focused() ? focused().objectName : "" }
        function snack(page) { return find("detailSnackBar", page) }
        function open(file, properties) {
            const page = stack.push(Qt.resolvedUrl("qrc:/qt/qml/Zuvelo/Screens/Details/" + file), properties)
            verify(page, file)
            tryCompare(stack, "busy", false)
            return page
        }
        function lastNavigation() {
            const list = FakeDetails.navigations
            return list.length > 0 ? list[list.length - 1] : ({})
        }
        function shot(page, name) {
            // Seen by eye while developing: grabImage(page).save("/tmp/details_" + name + ".png")
            verify(grabImage(page).width > 0)
        }

        function init() {
            root.standInPlayer = false
            root.width = 1280
            root.LayoutMirroring.enabled = false
            Localization.language = "en"
            FakeDetails.reset()
            while (stack.depth > 1)
                stack.pop(null, StackView.Immediate)
        }

        function test_liveChannelByKeys() {
            const channel = FakeDetails.channel({ id: "c1", name: "News 24", group: "News", url: "http://x/1.ts", type: "vod" })
            const page = open("LiveTVChannelDetailScreen.qml", { channel: channel })
            tryVerify(() => focusedName() === "watchLiveButton")
            compare(find("groupPill", page).visible, true)

            keyClick(Qt.Key_Right)
            compare(focusedName(), "favoriteButton")
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "visible", true)
            compare(snack(page).text, "Added to favorites")
            verify(snack(page).success)
            verify(page.controller.isFavorite)
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "text", "Removed from favorites")

            // A failing store says so, in red, and leaves the heart as it was.
            FakeDetails.failing = ["toggle"]
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "text", "Could not update your favorites. Please try again.")
            verify(!snack(page).success)
            verify(!page.controller.isFavorite)

            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(lastNavigation().location, "/player")
            compare(lastNavigation().type, "live")
            shot(page, "live")

            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
        }

        // Mirrored, the back button sits at the right edge and points right.
        function test_backButtonFollowsTheMirroredLayout() {
            root.LayoutMirroring.enabled = true
            const channel = FakeDetails.channel({ id: "c1", name: "News 24", group: "News", url: "http://x/1.ts", type: "vod" })
            const page = open("LiveTVChannelDetailScreen.qml", { channel: channel })
            const back = find("backButton", page)
            compare(back.glyph, "\u2192")
            verify(back.mapToItem(page, 0, 0).x > page.width / 2)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
        }

        // Right to left a film's and a series' page read from the right: the badge, the title,
        // the rating and the section headings start there, and the episode and detail cards have
        // their picture at the right with their texts beside it (an episode's number in the
        // picture's right corner).
        function test_mirroredPagesReadFromTheRight() {
            root.LayoutMirroring.enabled = true
            const right = (item, page) => item.mapToItem(page, item.width, 0).x
            const startsRight = (item, page, what) => verify(right(item, page) > page.width - 40, what + " at the right")
            const movie = open("MovieDetailScreen.qml", {
                movie: FakeDetails.channel({ id: "m1", name: "Heat (1995)", group: "Action", rating: 7.4 }) })
            for (const name of ["typeBadge", "ratingRow", "sectionHeading"])
                startsRight(find(name, movie), movie, name)
            const title = find("movieTitle", movie)
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            const card = find("infoCard_category", movie)
            const value = find("infoValue", card)
            verify(value.width > 100 && right(value, card) < card.width - 40, "the detail beside its tile")
            stack.pop(null, StackView.Immediate)

            const series = open("SeriesDetailScreen.qml", { series: FakeDetails.series(seriesSpec()) })
            startsRight(find("typeBadge", series), series, "the badge")
            verify(right(find("headerFacts", series), series) > series.width / 2, "the year at the right, by the poster")
            const episode = find("episodeCard_0", series)
            const thumb = find("episodeThumb", episode)
            const episodeTitle = find("episodeTitle", episode)
            verify(thumb.mapToItem(episode, 0, 0).x > episode.width / 2, "the picture at the right")
            // On the picture the episode's number takes the right corner, the duration the left.
            const number = find("episodeNumberBadge", thumb)
            verify(right(number, thumb) > thumb.width - 12, "the number at the picture's right")
            verify(episodeTitle.width > 100 && right(episodeTitle, episode) <= thumb.mapToItem(episode, 0, 0).x,
                   "the title beside the picture")
            compare(episodeTitle.effectiveHorizontalAlignment, Text.AlignRight)
        }

        // A live channel's page reads from its leading edge: the "Now Playing" card's title row
        // and lines, and, once the header has scrolled away, the bar's title beside the back
        // button, whatever the script of the channel's name.
        function test_liveChannelLinesStartAtTheLeadingEdge_data() {
            return [{ tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true }]
        }
        function test_liveChannelLinesStartAtTheLeadingEdge(data) {
            root.LayoutMirroring.enabled = data.mirrored
            const channel = FakeDetails.channel({ id: "c1", name: "News 24", group: "News", url: "http://x/1.ts" })
            const page = open("LiveTVChannelDetailScreen.qml", { channel: channel })
            const card = find("nowTitleRow", page).parent
            const leading = (item, within) => {
                const x = item.mapToItem(within, 0, 0).x
                return data.mirrored ? within.width - x - item.width : x
            }
            for (const name of ["nowTitleRow", "nowOngoing", "nowText"])
                fuzzyCompare(leading(find(name, page), card), 0, 0.5, name)
            const align = data.mirrored ? Text.AlignRight : Text.AlignLeft
            compare(find("nowText", page).effectiveHorizontalAlignment, align)

            page.flickable.contentY = page.flickable.contentHeight - page.flickable.height
            const bar = find("collapsedBar", page)
            tryCompare(bar, "opacity", 1)
            const title = find("collapsedTitle", page)
            compare(title.effectiveHorizontalAlignment, align)
            const back = find("backButton", page)
            const gap = leading(title, page) - leading(back, page) - back.width
            verify(gap > 0 && gap < 24, "the title beside the back button: " + gap)
        }

        function test_liveChannelWithoutGroupOrLogo() {
            const page = open("LiveTVChannelDetailScreen.qml", { channel: FakeDetails.channel({ id: "c2", name: "Plain" }) })
            verify(!find("groupPill", page).visible)
            compare(find("infoValue", find("infoCard_details.category", page)).text, "General")
            verify(find("logoFallback", page).visible)
            // The back button is reached by Up and acts on Return.
            tryVerify(() => focusedName() === "watchLiveButton")
            keyClick(Qt.Key_Up)
            compare(focusedName(), "backButton")
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 1)
        }

        function test_movieResumeAndMoreLikeThis() {
            const items = [{ id: "m1", name: "Alien (1979) Director's Cut", group: "VOD Sci-Fi", rating: 7.4, votes: 999999,
                             releaseYear: "1999" }]
            for (let i = 0; i < 5; ++i)
                items.push({ id: "r" + i, name: "Related " + i, group: "VOD Sci-Fi" })
            FakeDetails.setCatalogue(items)
            const page = open("MovieDetailScreen.qml", { movie: FakeDetails.channel(items[0]) })
            compare(find("movieTitle", page).text, "Alien Director's Cut")
            compare(find("ratingText", page).text, "7.4/10")
            compare(find("votesText", page).text, "(1.0M votes)")
            compare(find("chipText", find("yearChip", page)).text, "1999")
            compare(find("infoValue", find("infoCard_release_year", page)).text, "1979")
            compare(find("moreLikeThis", page).visible, true)
            compare(page.controller.relatedMovies.length, 5)
            shot(page, "movie")

            // Part-way through: the question takes the keys; Start Over plays from 0.
            FakeDetails.setSaved("m1", 2400, 6000)
            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Return)
            tryCompare(page.resumeDialog, "opened", true)
            compare(FakeDetails.navigations.length, 0)
            tryVerify(() => focusedName() === "resumeButton")
            keyClick(Qt.Key_Left)
            compare(focusedName(), "startOverButton")
            keyClick(Qt.Key_Return)
            tryCompare(page.resumeDialog, "visible", false)
            compare(lastNavigation().type, "movie")
            compare(lastNavigation().start, 0)
            verify(lastNavigation().hasStart)
            tryVerify(() => focusedName() === "playNowButton")

            // A store that cannot be read still plays, without a start position.
            FakeDetails.failing = ["position"]
            keyClick(Qt.Key_Return)
            tryCompare(FakeDetails.navigations, "length", 2)
            verify(!lastNavigation().hasStart)

            // Down to the row of films like it; Return opens one as a new page.
            keyClick(Qt.Key_Down)
            verify(find("carouselList", page).activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 3)
            tryCompare(stack, "busy", false)
            compare(find("movieTitle", stack.currentItem).text, "Related 1")
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 2)
            // The keys come back to the row they left.
            tryVerify(() => find("carouselList", page).activeFocus)
        }

        function test_movieSaveFollowsTheStore() {
            const page = open("MovieDetailScreen.qml", { movie: FakeDetails.channel({ id: "m2", name: "Heat (1995)", group: "Action" }) })
            verify(!find("moreLikeThis", page).visible)
            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Right)
            compare(focusedName(), "saveButton")
            compare(find("buttonText", find("saveButton", page)).text, "Save")
            FakeDetails.failing = ["toggleThrows"]
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "visible", true)
            verify(!snack(page).success)
            compare(find("buttonText", find("saveButton", page)).text, "Save")
            FakeDetails.failing = []
            mouseClick(find("saveButton", page))
            tryCompare(snack(page), "text", "Added to favorites")
            compare(find("buttonText", find("saveButton", page)).text, "Saved")
        }

        function seriesSpec() {
            const descending = []
            for (let n = 4; n >= 1; --n)
                descending.push({ id: "s1e" + n, title: "Episode " + n, number: n, duration: "45 min" })
            return { id: "xtream_series_9", title: "Dark (2017)", rating: "8.7", votes: 12345, genre: "Drama, Mystery",
                     seasons: [{ number: 1, episodes: descending },
                               { number: 2, episodes: [{ id: "s2e1", title: "Second One", number: 1 }] }] }
        }

        // The resume question names the episode as the history lists it: the series name once,
        // whether or not the provider's episode title already holds it.
        function test_resumeNamesTheSeriesOnce_data() {
            return [
                { tag: "title holds the name", episode: "Silent Harbor S01 E02", asked: "Silent Harbor S01 E02" },
                { tag: "other case", episode: "silent harbor - s01e02", asked: "silent harbor - s01e02" },
                { tag: "own title", episode: "The Lighthouse", asked: "Silent Harbor - The Lighthouse" },
                { tag: "a longer word", episode: "Silent Harborside", asked: "Silent Harbor - Silent Harborside" },
            ]
        }
        function test_resumeNamesTheSeriesOnce(data) {
            const show = FakeDetails.series({ id: "xtream_series_4", title: "Silent Harbor",
                                              seasons: [{ number: 1, episodes: [{ id: "sh1", title: data.episode, number: 2 }] }] })
            const page = open("SeriesDetailScreen.qml", { series: show })
            FakeDetails.setSavedEpisode(page.controller.series, "sh1", 600, 3000)
            page.controller.playEpisode(0)
            tryCompare(page.resumeDialog, "opened", true)
            compare(page.resumeDialog.title, data.asked)
            keyClick(Qt.Key_Escape)
            tryCompare(page.resumeDialog, "visible", false)
        }

        function test_seriesSeasonsAndEpisodesByKeys() {
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series(seriesSpec()) })
            compare(find("chipText", find("seasonsChip", page)).text, "2 Seasons")
            compare(find("chipText", find("episodesChip", page)).text, "5 Episodes")
            compare(find("chipText", find("yearChip", page)).text, "2017")
            compare(find("votesText", page).text, "(12.3K votes)")
            compare(find("episodeTitle", find("episodeCard_0", page)).text, "Episode 1")
            shot(page, "series")

            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Down)
            verify(page.seasonList.activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(page.controller.selectedSeasonIndex, 1)
            compare(find("episodeTitle", find("episodeCard_0", page)).text, "Second One")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(page.controller.selectedSeasonIndex, 0)

            keyClick(Qt.Key_Down)
            verify(page.episodeList.activeFocus)
            keyClick(Qt.Key_Down)
            compare(page.episodeList.currentIndex, 1)
            FakeDetails.setSavedEpisode(page.controller.series, "s1e2", 600, 3000)
            keyClick(Qt.Key_Return)
            tryCompare(page.resumeDialog, "opened", true)
            tryVerify(() => focusedName() === "resumeButton")
            keyClick(Qt.Key_Return)
            tryCompare(FakeDetails.navigations, "length", 1)
            compare(lastNavigation().id, "s1e2")
            compare(lastNavigation().type, "episode")
            compare(lastNavigation().start, 600)
            tryVerify(() => page.episodeList.activeFocus)

            // Up from the first episode goes back to the seasons, then to the buttons.
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(page.seasonList.activeFocus)
            keyClick(Qt.Key_Up)
            compare(focusedName(), "playNowButton")
            keyClick(Qt.Key_Return)
            tryCompare(FakeDetails.navigations, "length", 2)
            compare(lastNavigation().id, "s1e1")
            verify(!lastNavigation().hasStart)
        }

        // The player that an answer to the resume question opens keeps the keys: the page
        // beneath, its dialog gone, never takes them back, so Return does not ask again.
        function test_theAnsweredPlayerKeepsTheKeys_data() {
            return [
                { tag: "film, resume", page: "movie", keys: [Qt.Key_Return], start: 2400 },
                { tag: "film, start over", page: "movie", keys: [Qt.Key_Left, Qt.Key_Return], start: 0 },
                { tag: "episode, resume", page: "series", keys: [Qt.Key_Return], start: 600 },
            ]
        }
        function test_theAnsweredPlayerKeepsTheKeys(data) {
            root.standInPlayer = true
            let page
            if (data.page === "movie") {
                const movie = { id: "m1", name: "Alien (1979)", group: "VOD Sci-Fi" }
                FakeDetails.setCatalogue([movie])
                page = open("MovieDetailScreen.qml", { movie: FakeDetails.channel(movie) })
                FakeDetails.setSaved("m1", 2400, 6000)
            } else {
                page = open("SeriesDetailScreen.qml", { series: FakeDetails.series(seriesSpec()) })
                FakeDetails.setSavedEpisode(page.controller.series, "s1e1", 600, 3000)
            }
            page.resumeDialog.exit = fadeOut
            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Return)
            tryCompare(page.resumeDialog, "opened", true)
            tryVerify(() => focusedName() === "resumeButton")
            for (const key of data.keys)
                keyClick(key)
            tryCompare(stack, "depth", 3)
            tryCompare(stack, "busy", false)
            tryCompare(page.resumeDialog, "visible", false)
            compare(lastNavigation().start, data.start)
            const player = stack.currentItem
            tryVerify(() => player.activeFocus, 1000, "the player has the keys")
            wait(300)  // any late focus restore of the page beneath
            verify(player.activeFocus, "the player kept the keys")
            keyClick(Qt.Key_Return)
            compare(player.returns, 1)
            compare(FakeDetails.navigations.length, 1)
            verify(!page.resumeDialog.visible)
        }

        function test_seriesMyListOutcomes() {
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series(seriesSpec()) })
            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Right)
            compare(focusedName(), "myListButton")
            FakeDetails.failing = ["toggle"]
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "visible", true)
            compare(snack(page).text, "Could not add to My List. Please try again.")
            verify(!snack(page).success)
            FakeDetails.failing = []
            keyClick(Qt.Key_Return)
            tryCompare(snack(page), "text", "Added to My List")
            verify(snack(page).success)
            verify(page.controller.isFavorite)
        }

        // In a narrow window the page's second button ("+ МОЙ СПИСОК", "♡ СОХРАНИТЬ") keeps
        // its label clear of its edges: it takes the room its label needs, Play the rest, and
        // where that leaves Play too little ("Jetzt abspielen" at 360 px) each takes a line.
        function test_actionButtonsHoldTheirLabelsInANarrowWindow_data() {
            return [
                { tag: "series ru", file: "SeriesDetailScreen.qml", language: "ru", second: "myListButton" },
                { tag: "series it", file: "SeriesDetailScreen.qml", language: "it", second: "myListButton" },
                { tag: "movie ru", file: "MovieDetailScreen.qml", language: "ru", second: "saveButton" },
                { tag: "movie fr", file: "MovieDetailScreen.qml", language: "fr", second: "saveButton" },
                { tag: "series en", file: "SeriesDetailScreen.qml", language: "en", second: "myListButton" },
                { tag: "series de 360", file: "SeriesDetailScreen.qml", language: "de", second: "myListButton", width: 360, stacked: true },
                { tag: "movie de 360", file: "MovieDetailScreen.qml", language: "de", second: "saveButton", width: 360 },
                { tag: "series ru 360", file: "SeriesDetailScreen.qml", language: "ru", second: "myListButton", width: 360 },
                { tag: "movie ru 360", file: "MovieDetailScreen.qml", language: "ru", second: "saveButton", width: 360 },
            ]
        }
        function test_actionButtonsHoldTheirLabelsInANarrowWindow(data) {
            Localization.language = data.language
            root.width = data.width || 420
            const page = data.file === "MovieDetailScreen.qml"
                ? open(data.file, { movie: FakeDetails.channel({ id: "m3", name: "Heat (1995)", group: "Action" }) })
                : open(data.file, { series: FakeDetails.series(seriesSpec()) })
            const play = find("playNowButton", page)
            const second = find(data.second, page)
            tryVerify(() => second.width > 0 && play.width > 0)
            for (const button of [play, second]) {
                const row = findChild(button, "buttonGlyph").parent
                const left = row.mapToItem(button, 0, 0).x
                verify(left >= button.leftPadding - 1 && left + row.width <= button.width - button.rightPadding + 1,
                       findChild(button, "buttonText").text + " runs into the edge of its button")
            }
            verify(second.x >= play.x + play.width || second.y >= play.y + play.height, "the buttons overlap")
            if (data.stacked) {
                verify(second.y >= play.y + play.height, "one under the other")
                // Down and Up follow what is seen.
                play.forceActiveFocus()
                keyClick(Qt.Key_Down)
                verify(second.activeFocus, "Down from Play reaches the button below it")
                keyClick(Qt.Key_Up)
                verify(play.activeFocus, "Up comes back to Play")
            }
            verify(second.x + second.width <= play.parent.width + 0.5, "the second button runs off the page")
        }

        // In a phone-wide window the seasons past the strip's end come into view as the keys
        // reach them, and the first one again on the way back; the chips scrolled past the
        // strip's start stay out of the page's left margin.
        function test_seasonsReachedByTheKeysShowInANarrowWindow() {
            Localization.language = "de"
            root.width = 360
            const seasons = []
            for (let n = 1; n <= 6; ++n)
                seasons.push({ number: n, episodes: [{ id: "s" + n + "e1", title: "One", number: 1 }] })
            const page = open("SeriesDetailScreen.qml",
                              { series: FakeDetails.series({ id: "xtream_series_7", title: "Long", seasons: seasons }) })
            tryVerify(() => focusedName() === "playNowButton")
            keyClick(Qt.Key_Down)  // to the button under Play, the two stacked in German
            keyClick(Qt.Key_Down)
            const strip = page.seasonList
            verify(strip.activeFocus)
            // Wholly inside the strip, so its ring is not cut at the strip's edge.
            const chipInView = (i) => {
                const chip = find("seasonChip_" + i, page)
                const x = chip.mapToItem(strip, 0, 0).x
                return x >= 0 && x + chip.width <= strip.width
            }
            // The page's left margin along the strip, before any chip was scrolled into it.
            waitForRendering(page)
            const middle = Math.round(strip.mapToItem(root, 0, strip.height / 2).y)
            verify(middle > 0 && middle < root.height, "the strip is on screen")
            const margin = (image) => {
                const pixels = []
                for (let x = 0; x < 16; ++x)
                    pixels.push(String(image.pixel(x, middle)))
                return pixels.join(" ")
            }
            const clearMargin = margin(grabImage(root))
            for (let i = 1; i < 6; ++i) {
                keyClick(Qt.Key_Right)
                compare(strip.currentIndex, i)
                tryVerify(() => chipInView(i), 1000, "season " + (i + 1) + " in view")
            }
            verify(strip.contentX > 16, "the first chips are scrolled past the strip's start")
            waitForRendering(page)
            compare(margin(grabImage(root)), clearMargin, "nothing drawn into the margin")
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Left)
            tryVerify(() => chipInView(0), 1000, "the first season back in view")
            keyClick(Qt.Key_Return)
            compare(page.controller.selectedSeasonIndex, 0)
        }

        // The counts on the chips read as each language counts: Arabic's dual and its singular
        // after eleven, Russian's few and its one after twenty.
        function test_seriesCountsTakeTheLanguagesPluralForms_data() {
            return [
                { tag: "ar", language: "ar", seasons: 2, episodes: 11, seasonsText: "موسمان", episodesText: "11 حلقة" },
                { tag: "ar few", language: "ar", seasons: 3, episodes: 4, seasonsText: "3 مواسم", episodesText: "4 حلقات" },
                { tag: "ru", language: "ru", seasons: 2, episodes: 21, seasonsText: "2 сезона", episodesText: "21 серия" },
                { tag: "ru many", language: "ru", seasons: 5, episodes: 12, seasonsText: "5 сезонов", episodesText: "12 серий" },
                { tag: "en", language: "en", seasons: 1, episodes: 1, seasonsText: "1 Season", episodesText: "1 Episode" },
            ]
        }
        function test_seriesCountsTakeTheLanguagesPluralForms(data) {
            Localization.language = data.language
            const seasons = []
            for (let n = 1; n <= data.seasons; ++n) {
                const count = n === 1 ? data.episodes - data.seasons + 1 : 1
                const episodes = []
                for (let e = 1; e <= count; ++e)
                    episodes.push({ id: "s" + n + "e" + e, title: "Episode " + e, number: e })
                seasons.push({ number: n, episodes: episodes })
            }
            const page = open("SeriesDetailScreen.qml",
                              { series: FakeDetails.series({ id: "xtream_series_8", title: "Counted", seasons: seasons }) })
            compare(find("chipText", find("seasonsChip", page)).text, data.seasonsText)
            compare(find("chipText", find("episodesChip", page)).text, data.episodesText)
        }

        function test_seriesWithoutSeasonsFetchesAndOffersRetry() {
            FakeDetails.holdFetch = true
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series({ id: "xtream_series_5", title: "Lost" }) })
            compare(find("episodeStateTitle", page).text, "Loading Episodes...")
            compare(find("chipText", find("seasonsChip", page)).text, "0 Season")
            verify(!find("retryButton", page).visible)
            compare(FakeDetails.fetchedIds, ["5"])
            tryVerify(() => focusedName() === "myListButton")
            verify(!find("playNowButton", page).enabled)

            FakeDetails.failing = ["fetchThrows"]
            FakeDetails.release()
            tryCompare(find("episodeStateTitle", page), "text", "Could Not Load Episodes")
            compare(find("episodeStateText", page).text, "Failed to load episodes: connection reset")
            verify(find("retryButton", page).visible)
            // Counts nobody knows are not shown as 0.
            verify(!find("seasonsChip", page).visible)
            verify(!find("episodesChip", page).visible)
            shot(page, "series_error")

            FakeDetails.failing = []
            FakeDetails.setFetched(FakeDetails.series(seriesSpec()))
            keyClick(Qt.Key_Down)
            compare(focusedName(), "retryButton")
            keyClick(Qt.Key_Return)
            FakeDetails.release()
            tryCompare(page.episodeList, "count", 4)
            verify(find("playNowButton", page).enabled)
        }

        // Offline, the page tells the series' size as the catalogue knows it.
        function test_aFailedFetchShowsTheCataloguesCounts() {
            FakeDetails.setCatalogue([{ id: "xtream_series_5", name: "Lost", type: "series",
                                        seasonCount: 4, episodeCount: 48 }])
            FakeDetails.failing = ["fetch"]
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series({ id: "xtream_series_5", title: "Lost" }) })
            tryCompare(find("episodeStateTitle", page), "text", "Could Not Load Episodes")
            compare(find("chipText", find("seasonsChip", page)).text, "4 Seasons")
            compare(find("chipText", find("episodesChip", page)).text, "48 Episodes")
            shot(page, "series_offline_counts")
        }

        // Retry hides while its fetch runs: the keys wait on a control in sight, come back to
        // Retry when the fetch fails again, and go to the first episode when it brings some.
        function test_retryKeepsTheKeysInSight() {
            FakeDetails.failing = ["fetch"]
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series({ id: "xtream_series_5", title: "Lost" }) })
            const retry = find("retryButton", page)
            tryVerify(() => retry.visible)
            keyClick(Qt.Key_Down)
            compare(focusedName(), "retryButton")

            FakeDetails.holdFetch = true
            keyClick(Qt.Key_Return)
            verify(!retry.visible)
            compare(focusedName(), "myListButton")
            FakeDetails.release()
            tryVerify(() => retry.visible)
            tryVerify(() => focusedName() === "retryButton")

            FakeDetails.failing = []
            FakeDetails.setFetched(FakeDetails.series(seriesSpec()))
            keyClick(Qt.Key_Return)
            FakeDetails.release()
            tryCompare(page.episodeList, "count", 4)
            tryVerify(() => page.episodeList.activeFocus)
            compare(page.episodeList.currentIndex, 0)
            keyClick(Qt.Key_Down)
            compare(page.episodeList.currentIndex, 1)
        }

        // The keys wait on My List while the episodes load, then move to Play Now; once the
        // user has moved them, they stay.
        function test_seriesKeysStartOnPlayNowOnceTheEpisodesArrive() {
            FakeDetails.holdFetch = true
            const page = open("SeriesDetailScreen.qml", { series: FakeDetails.series({ id: "xtream_series_5", title: "Lost" }) })
            tryVerify(() => focusedName() === "myListButton")
            FakeDetails.setFetched(FakeDetails.series(seriesSpec()))
            FakeDetails.release()
            tryCompare(page.episodeList, "count", 4)
            tryVerify(() => focusedName() === "playNowButton")

            FakeDetails.holdFetch = true
            const other = open("SeriesDetailScreen.qml", { series: FakeDetails.series({ id: "xtream_series_6", title: "Dark" }) })
            tryVerify(() => focusedName() === "myListButton")
            keyClick(Qt.Key_Up)
            compare(focusedName(), "backButton")
            FakeDetails.setFetched(FakeDetails.series(seriesSpec()))
            FakeDetails.release()
            tryCompare(other.episodeList, "count", 4)
            compare(focusedName(), "backButton")
        }

        function test_contentDetailsSaveFollowsTheFavourites() {
            FakeDetails.setFavorite("c9", true)
            const page = open("ContentDetailsScreen.qml", { channel: FakeDetails.channel({ id: "c9", name: "Arte", url: "" }) })
            compare(find("buttonText", find("saveButton", page)).text, "Saved")
            compare(find("aboutText", page).text, "Watch Arte live stream.  Enjoy high-quality streaming with minimal buffering.")
            verify(!findChild(page, "techRow_protocol"))
            verify(!find("groupChip", page).visible)
            shot(page, "content")

            tryVerify(() => focusedName() === "playButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(find("buttonText", find("saveButton", page)), "text", "Save")
            verify(!FakeDetails.favorite("c9"))
            keyClick(Qt.Key_Right)
            compare(focusedName(), "shareButton")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Return)
            compare(lastNavigation().location, "/player")
            verify(lastNavigation().record)
        }

        function test_contentDetailsRows() {
            const page = open("ContentDetailsScreen.qml",
                              { channel: FakeDetails.channel({ id: "c3", name: "Cinema One", group: "Movies", url: "HTTPS://X/y" }) })
            compare(find("techValue", find("techRow_protocol", page)).text, "Unknown")
            compare(find("aboutText", page).text,
                    "Watch Cinema One live stream. Category: Movies. Enjoy high-quality streaming with minimal buffering.")
            verify(page.controller.shareText().startsWith("Just discovered \"Cinema One\"! 🎬"))
        }
    }
}
