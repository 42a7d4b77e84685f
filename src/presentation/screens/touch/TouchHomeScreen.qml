import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.Screens.Touch
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Widgets

// Tab 0 of the touch shell: a rotating hero, count chips, rows of live channels, movies, series
// and countries. Arrows move the one focus ring between the controls by position; Down past the
// last row goes on to the bottom bar.
FocusScope {
    id: home
    objectName: "touchHomeScreen"

    property var pageStack: null
    readonly property alias controller: homeState
    readonly property alias drawer: appDrawer
    readonly property alias page: page
    property var countries: []
    property int countryTotal: 0

    function tr(key) { return Localization.tr(key, Localization.language) }

    function openDetails(item) {
        if (!item || !item.record || !pageStack)
            return
        // The hero holds movies and live channels only.
        const screen = item.type === "live" ? "LiveTVChannelDetailScreen" : "MovieDetailScreen"
        if (ScreenRegistry.isRegistered(screen))
            pageStack.push(ScreenRegistry.urlFor(screen),
                           item.type === "live" ? { channel: item.record } : { movie: item.record })
    }

    function refreshCountries() {
        countries = homeState.countries()
        countryTotal = homeState.countryTotal()
    }

    // Keeps the focused control in view, inside its row and on the page. Going up, a card's row
    // comes in whole, so that its title does not end under the app bar.
    function reveal(item) {
        let p = item
        let row = item
        while (p && p !== page.contentItem) {
            if (p.ensureVisible) {
                p.ensureVisible(item)
                row = p
            }
            p = p.parent
        }
        const top = item.mapToItem(page.contentItem, 0, 0).y
        if (top < page.contentY + appBar.height)
            page.contentY = Math.max(0, row.mapToItem(page.contentItem, 0, 0).y - appBar.height - 8)
        else if (top + item.height > page.contentY + page.height)
            page.contentY = Math.min(page.contentHeight - page.height, top + item.height - page.height + 16)
    }

    TouchHomeController {
        id: homeState
        onListsChanged: home.refreshCountries()
    }
    Component.onCompleted: Qt.callLater(homeState.start)

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    Keys.onPressed: (event) => {
        const direction = TVFocus.toDirection(event.key)
        if (direction === TVFocus.None || !window || !window.activeFocusItem)
            return
        // The ring's new control comes into sight through the focus change below.
        if (TVFocus.moveFocus(window.activeFocusItem, direction))
            event.accepted = true
    }
    readonly property var window: Window.window
    // Tab and Shift+Tab move the ring too: whatever puts it on a control of the page brings that
    // control into sight, not only the arrows.
    Connections {
        target: home.window
        function onActiveFocusItemChanged() {
            const item = home.window.activeFocusItem
            for (let p = item; p; p = p.parent) {
                if (p === page.contentItem) {
                    home.reveal(item)
                    return
                }
            }
        }
    }

    // Loading view
    Column {
        objectName: "homeLoading"
        visible: homeState.isLoading
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 16
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60; height: 60
            readonly property real progress: TouchServices.source ? TouchServices.source.loadingProgress : 0
            BusyIndicator { anchors.fill: parent; running: parent.visible && parent.progress <= 0; visible: running }
            Label {
                anchors.centerIn: parent
                visible: parent.progress > 0
                text: Math.floor(parent.progress * 100) + "%"
                textFormat: Text.PlainText
                color: AppTheme.primary
                font.bold: true
            }
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            text: homeState.isWaitingForCredentials ? home.tr("touch.preparing_title")
                : (TouchServices.source && TouchServices.source.loadingMessage.length > 0
                   ? TouchServices.source.loadingMessage : home.tr("touch.loading_content"))
            textFormat: Text.PlainText
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "#B0B8C1"
            font.pixelSize: 12
            visible: homeState.isWaitingForCredentials
                     || (TouchServices.source && TouchServices.source.loadingProgress > 0)
            text: homeState.isWaitingForCredentials ? home.tr("touch.preparing_note") : home.tr("touch.first_setup")
            textFormat: Text.PlainText
        }
    }

    // Error view. When the catalogue itself failed to load (the provider sent nothing usable or
    // could not be reached) it says so with the reason, not as an empty library; the app bar
    // above keeps the menu.
    Column {
        objectName: "homeError"
        visible: !homeState.isLoading && homeState.hasError
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; color: "#E53935"; font.pixelSize: 48 }
        Label {
            objectName: "homeErrorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.tr(homeState.loadFailed ? "home.load_failed_title" : "touch.load_failed")
            color: "white"
            font.pixelSize: 18
            font.bold: true
        }
        Label {
            objectName: "homeErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: homeState.loadFailed ? home.tr(homeState.errorKey)
                : homeState.errorKey.length > 0 ? home.tr(homeState.errorKey) + homeState.errorDetail
                : home.tr("touch.unknown_error")
            textFormat: Text.PlainText
            color: "#B0B8C1"
        }
        Label {
            objectName: "homeErrorDetail"
            visible: homeState.loadFailed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: homeState.errorDetail
            textFormat: Text.PlainText
            color: "#6B7280"
            font.pixelSize: 12
        }
        AppButton {
            objectName: "homeRetry"
            variant: "filled"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "⟳"
            text: home.tr(homeState.loadFailed ? "home.check_again" : "common.retry")
            focus: parent.visible
            onClicked: homeState.loadContent(false)
        }
        Label {
            visible: homeState.loadFailed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.tr("touch.no_playlist_menu")
            color: "#6B7280"
            font.pixelSize: 12
        }
    }

    // An account without a playlist: what that means, and a way to look again. The app bar
    // above keeps the menu (settings, sign-out).
    Column {
        objectName: "homeNoPlaylist"
        visible: !homeState.isLoading && !homeState.hasError && homeState.noPlaylist
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 560)
        spacing: 12
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "📋"; font.pixelSize: 48 }
        Label {
            objectName: "homeNoPlaylistTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.tr("home.no_playlist_title")
            color: "white"
            font.pixelSize: 20
            font.bold: true
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.tr("home.no_playlist_text")
            color: "#B0B8C1"
        }
        AppButton {
            objectName: "homeCheckAgain"
            variant: "filled"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "⟳"
            text: home.tr("home.check_again")
            focus: parent.visible
            onClicked: homeState.loadContent(true)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.tr("touch.no_playlist_menu")
            color: "#6B7280"
            font.pixelSize: 12
        }
    }

    // Content view
    Flickable {
        id: page
        objectName: "homeContent"
        visible: !homeState.isLoading && !homeState.hasError && !homeState.noPlaylist
        anchors.fill: parent
        contentHeight: sections.height
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar { }
        // Pulling down past the top reloads.
        onDragEnded: if (contentY < -80) homeState.loadContent(true)

        Column {
            id: sections
            width: page.width

            // Without a hero the page starts below the app bar.
            Item { width: 1; height: appBar.height; visible: !hero.visible }

            // Hero
            Item {
                id: hero
                objectName: "hero"
                visible: homeState.heroCount > 0
                width: parent.width
                height: visible ? 450 : 72
                readonly property var item: homeState.hero

                Rectangle {
                    anchors.fill: parent
                    color: "#1A1F26"
                    visible: hero.visible
                    Image {
                        id: heroImage
                        anchors.fill: parent
                        source: hero.item.image || ""
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                        // A new hero fades in.
                        NumberAnimation on opacity { id: heroFade; from: 0; to: 1; duration: 800 }
                        Connections {
                            target: homeState
                            function onHeroChanged() { heroFade.restart() }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.4; color: "transparent" }
                            GradientStop { position: 1; color: "#F00F1419" }
                        }
                    }
                    Column {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
                        spacing: 16
                        Label {
                            objectName: "heroTitle"
                            width: parent.width
                            // Set, so that it mirrors: a Latin title also starts at the right in Arabic.
                            horizontalAlignment: Text.AlignLeft
                            text: hero.item.name || ""
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 30
                            font.bold: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        // Anchored, not placed: the buttons move to the right in Arabic.
                        Row {
                            anchors.left: parent.left
                            spacing: 12
                            AppButton {
                                objectName: "heroPlay"
                                variant: "filled"
                                glyph: "▶"
                                text: home.tr("touch.play")
                                focus: true
                                onClicked: TouchServices.playChannel(hero.item.record)
                            }
                            AppButton {
                                objectName: "heroInfo"
                                variant: "tonal"
                                glyph: "ℹ"
                                text: home.tr("touch.info")
                                onClicked: home.openDetails(hero.item)
                            }
                        }
                    }
                }
            }

            // Count chips
            Row {
                objectName: "countChips"
                anchors.left: parent.left
                anchors.leftMargin: 16
                spacing: 8
                topPadding: 12
                bottomPadding: 12
                Repeater {
                    model: [
                        { text: "📺 " + homeState.liveChannels.length + home.tr("touch.chip_live"), color: AppTheme.primary },
                        { text: "🎬 " + homeState.movies.length + home.tr("touch.chip_movies"), color: "#1E88E5" },
                        { text: "📺 " + homeState.series.length + home.tr("touch.chip_series"), color: "#8E24AA" }
                    ]
                    Rectangle {
                        required property int index
                        required property var modelData
                        width: chipText.implicitWidth + 24
                        height: 32
                        radius: 16
                        color: "transparent"
                        border.color: modelData.color
                        Rectangle { anchors.fill: parent; radius: 16; color: parent.modelData.color; opacity: 0.2 }
                        Label {
                            id: chipText
                            objectName: "countChip" + parent.index
                            anchors.centerIn: parent
                            text: parent.modelData.text
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                        }
                    }
                }
            }

            TouchSectionRow {
                objectName: "liveRow"
                visible: homeState.liveChannels.length > 0
                title: "📺 " + home.tr("touch.tab_live")
                subtitle: homeState.liveChannels.length + home.tr("touch.channels_suffix")
                model: homeState.liveChannels.slice(0, 15)
                delegate: PosterCard { onActivated: TouchServices.playChannel(modelData.record) }
                onSeeAll: TouchServices.navigateToTab(1)
            }
            TouchSectionRow {
                objectName: "moviesRow"
                visible: homeState.movies.length > 0
                title: "🎬 " + home.tr("touch.tab_movies")
                subtitle: homeState.movies.length + home.tr("touch.movies_suffix")
                model: homeState.movies.slice(0, 15)
                delegate: PosterCard { onActivated: TouchServices.playChannel(modelData.record) }
                onSeeAll: TouchServices.navigateToTab(2)
            }
            TouchSectionRow {
                objectName: "seriesRow"
                visible: homeState.series.length > 0
                title: "📺 " + home.tr("touch.tv_series")
                subtitle: homeState.series.length + home.tr("touch.series_suffix")
                rowHeight: 200
                model: homeState.series.slice(0, 15)
                delegate: PosterCard {
                    width: 120
                    height: 200
                    title: modelData.title
                    image: modelData.posterUrl
                    // Series lists often arrive without seasons; a count of 0 would be wrong.
                    badge: modelData.seasons > 0
                           ? Localization.plural("series.seasons", modelData.seasons, Localization.language) : ""
                    caption: modelData.year
                    placeholder: "📺"
                    onActivated: TouchServices.openSeriesDetail(modelData.record)
                }
                onSeeAll: TouchServices.navigateToTab(3)
            }
            TouchSectionRow {
                objectName: "countryRow"
                visible: home.countries.length > 0
                title: "🌍 " + home.tr("touch.by_country")
                subtitle: home.countryTotal + home.tr("touch.countries_suffix")
                rowHeight: 100
                model: home.countries
                delegate: Rectangle {
                    id: countryCard
                    required property var modelData
                    objectName: "country_" + modelData.code
                    width: 90
                    height: 100
                    radius: 12
                    color: countryPointer.containsMouse ? "#343B47" : "#252B35"
                    activeFocusOnTab: true
                    FocusRing { radius: parent.radius; shown: parent.activeFocus }
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: countryCard.modelData.flag; font.pixelSize: 30 }
                        Label {
                            width: 80
                            horizontalAlignment: Text.AlignHCenter
                            text: Localization.countryName(countryCard.modelData.code, countryCard.modelData.name, Localization.language)
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: countryCard.modelData.count
                            textFormat: Text.PlainText
                            color: "#B0B8C1"
                            font.pixelSize: 11
                        }
                    }
                    function open() { TouchServices.openCountry(modelData.code, modelData.count) }
                    MouseArea {
                        id: countryPointer
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: countryCard.open()
                    }
                    Keys.onReturnPressed: open()
                    Keys.onEnterPressed: open()
                }
                onSeeAll: TouchServices.push("/countries")
            }
            Item { width: 1; height: 100 }
        }
    }

    // Pulled down past its top, the page shows how far and whether letting go reloads.
    Column {
        objectName: "pullIndicator"
        readonly property real pulled: page.visible ? Math.max(0, -page.contentY) : 0
        readonly property bool armed: pulled > 80
        visible: pulled > 4
        anchors.horizontalCenter: parent.horizontalCenter
        y: appBar.height + Math.min(pulled, 120) / 2 - 20
        spacing: 6
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40; height: 40; radius: 20
            color: "#252B35"
            border.width: 2
            border.color: parent.armed ? AppTheme.primary : "#6B7280"
            Label {
                anchors.centerIn: parent
                text: "⟳"
                color: parent.parent.armed ? AppTheme.primary : "white"
                font.pixelSize: 22
                rotation: Math.min(parent.parent.pulled, 80) / 80 * 270
            }
        }
        Label {
            objectName: "pullIndicatorText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: home.tr(parent.armed ? "touch.release_to_refresh" : "touch.pull_to_refresh")
            color: "#B0B8C1"
            font.pixelSize: 12
        }
    }

    // The app bar, on every view so the menu stays in reach. Over the hero it is a shade from
    // the top; once the page scrolls (or has no hero) it turns solid, so nothing passes under
    // its title and buttons.
    Item {
        id: appBar
        objectName: "touchAppBar"
        readonly property bool solid: !page.visible || !hero.visible || page.contentY > 8
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#E00F1419" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent
            color: AppTheme.pageBackground
            opacity: appBar.solid ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
        }
        AppButton {
            objectName: "menuButton"
            variant: "icon"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            glyph: "☰"
            contentColor: "white"
            onClicked: appDrawer.open()
        }
        Label {
            anchors { left: parent.left; leftMargin: 64; verticalCenter: parent.verticalCenter }
            text: "Zuvelo"
            color: AppTheme.primary
            font.pixelSize: 22
            font.bold: true
        }
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            AppButton {
                objectName: "homeSearch"
                variant: "icon"
                glyph: "🔍"
                onClicked: TouchServices.push("/search")
            }
            AppButton {
                objectName: "homeNotifications"
                variant: "icon"
                glyph: "🔔"
                onClicked: TouchServices.push("/notifications")
            }
        }
    }

    AppDrawer { id: appDrawer }
}
