import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Welcome

// The home of a visitor without an account: a carousel of guest films, a row of guest channels
// and a row of guest films under a floating header with "Sign In". Every item opens the player.
// Keys: Sign In ↓ Play/More Info ↓ channel row ↓ film row (↑ back the same way); Return opens.
Page {
    id: page
    objectName: "guestHomeScreen"
    property bool loading: true
    property string errorText: ""
    readonly property var channels: WelcomeController.guestChannels
    readonly property var movies: WelcomeController.guestMovies
    readonly property var heroes: WelcomeController.heroMovies
    property int heroIndex: 0
    readonly property var hero: heroes.length > 0 ? heroes[Math.min(heroIndex, heroes.length - 1)] : null

    function tr(key) { return Localization.tr(key, Localization.language) }
    function load() {
        loading = true
        errorText = ""
        WelcomeController.loadGuestHome()
    }
    function scrollTo(target) {
        if (target < 0 || Math.abs(target - flick.contentY) < 0.5)
            return
        scrollAnimation.to = target
        scrollAnimation.restart()
    }
    function scrollToTop() { scrollTo(0) }
    function ensureVisible(section) {
        scrollTo(WelcomeController.ensureVisibleTarget(section.y, section.height, flick.contentY, flick.height,
                                                       Math.max(0, flick.contentHeight - flick.height)))
    }
    function focusHeroPlay() { if (heroes.length > 0) playButton.forceActiveFocus(Qt.TabFocusReason) }
    function focusFirstChannel() {
        if (channels.length === 0)
            return false
        channelList.currentIndex = 0
        channelList.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function focusFirstMovie() {
        if (movies.length === 0)
            return false
        movieList.currentIndex = 0
        movieList.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    // On the desktop "Play" takes the first focus; without films the first card or "Sign In".
    function focusFirst() {
        if (heroes.length > 0)
            focusHeroPlay()
        else if (!focusFirstChannel())
            signIn.forceActiveFocus(Qt.TabFocusReason)
    }
    function openHero() { WelcomeController.openGuestMovie(heroIndex) }
    // The control that opened a page over this one (the player, the sign-in): a hero button,
    // "Sign In", or a row, which keeps its card as its current item. Back here, the keys return
    // to it and the page stays where it was scrolled.
    property Item opener: null
    function focusOpener() {
        if (opener && opener.visible)
            opener.forceActiveFocus(Qt.TabFocusReason)
        else
            focusFirst()
    }

    background: Rectangle { color: "#0F1419" }
    Component.onCompleted: load()
    StackView.onActivated: {
        console.info("📄 Guest home shown")
        if (!loading && errorText === "")
            focusOpener()
        else
            signIn.forceActiveFocus(Qt.TabFocusReason)
    }

    Connections {
        target: WelcomeController
        function onGuestContentLoaded() {
            page.loading = false
            page.heroIndex = 0
            page.opener = null
            fade.restart()
            heroTimer.restart()
            page.focusFirst()
            console.info("📄 Screen ready:", page.objectName)
        }
        function onGuestContentFailed(message) {
            page.loading = false
            page.errorText = page.tr("welcome.guest.load_failed")
            retry.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    Timer {
        id: heroTimer
        interval: 6000
        repeat: true
        onTriggered: if (page.movies.length > 0) heroList.currentIndex = WelcomeController.nextHeroPage(page.heroIndex, page.movies.length)
    }
    NumberAnimation { id: scrollAnimation; target: flick; property: "contentY"; duration: 300; easing.type: Easing.OutCubic }

    Flickable {
        id: flick
        objectName: "guestPage"
        anchors.fill: parent
        visible: !page.loading && page.errorText === ""
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        opacity: 0
        NumberAnimation { id: fade; target: flick; property: "opacity"; from: 0; to: 1; duration: 800 }
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: flick.width

            Item {
                id: heroArea
                width: parent.width
                // Without films (offline, only the built-in sample channels) no blank stands in
                // for the carousel: the rows start below the header.
                height: page.heroes.length > 0 ? 450 : header.height
                ListView {
                    id: heroList
                    objectName: "heroList"
                    anchors.fill: parent
                    visible: page.heroes.length > 0
                    orientation: ListView.Horizontal
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    highlightMoveDuration: 800
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    model: page.heroes
                    onCurrentIndexChanged: page.heroIndex = currentIndex
                    delegate: Item {
                        width: heroList.width; height: heroList.height
                        Rectangle {
                            anchors.fill: parent
                            color: "#1E252E"
                            Label { anchors.centerIn: parent; visible: heroImage.status !== Image.Ready && heroImage.status !== Image.Loading; text: "🎬"; font.pixelSize: 96; color: "#6B7280" }
                            BusyIndicator { anchors.centerIn: parent; running: heroImage.status === Image.Loading; visible: running }
                        }
                        Image {
                            id: heroImage
                            anchors.fill: parent
                            source: modelData.hero || ""
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    visible: page.heroes.length > 0
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "#0F1419" }
                    }
                }
                Column {
                    anchors.left: parent.left; anchors.bottom: parent.bottom
                    anchors.leftMargin: 40; anchors.bottomMargin: 48
                    width: Math.min(parent.width - 80, 640)
                    spacing: 10
                    visible: page.hero !== null
                    // The rows and texts start at the column's leading edge: the right in Arabic.
                    Row {
                        objectName: "heroBadges"
                        anchors.left: parent.left
                        spacing: 10
                        Rectangle {
                            visible: !!(page.hero && page.hero.rating)
                            width: heroRating.implicitWidth + 12; height: 24; radius: 4; color: "#FFC107"
                            Label { textFormat: Text.PlainText; id: heroRating; anchors.centerIn: parent; text: "★ " + (page.hero ? page.hero.rating : ""); color: "black"; font.bold: true }
                        }
                        Label { textFormat: Text.PlainText; visible: !!(page.hero && page.hero.year); text: page.hero && page.hero.year ? page.hero.year : ""; color: "#B0B8C1"; font.pixelSize: 15; anchors.verticalCenter: parent.verticalCenter }
                        Rectangle {
                            width: 34; height: 22; radius: 4; color: "transparent"; border.color: "#B0B8C1"; border.width: 1
                            Label { anchors.centerIn: parent; text: "HD"; color: "#B0B8C1"; font.pixelSize: 12; font.bold: true }
                        }
                    }
                    Label {
                        objectName: "heroTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: page.hero ? page.hero.name : ""
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 36; font.bold: true
                        wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight
                    }
                    Label {
                        objectName: "heroOverview"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        visible: !!(page.hero && page.hero.overview)
                        text: page.hero && page.hero.overview ? page.hero.overview : ""
                        textFormat: Text.PlainText
                        color: "#B0B8C1"; font.pixelSize: 15
                        wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight
                    }
                    Row {
                        objectName: "heroButtons"
                        anchors.left: parent.left
                        spacing: 16
                        topPadding: 6
                        AppButton {
                            id: playButton
                            objectName: "heroPlay"
                            variant: "filled"
                            grows: true
                            glyph: "▶"
                            text: page.tr("welcome.guest.play")
                            onClicked: { page.opener = playButton; page.openHero() }
                            onActiveFocusChanged: if (activeFocus) page.scrollToTop()
                            Keys.onUpPressed: signIn.forceActiveFocus(Qt.TabFocusReason)
                            Keys.onDownPressed: event => event.accepted = page.focusFirstChannel() || page.focusFirstMovie()
                            KeyNavigation.right: infoButton
                        }
                        AppButton {
                            id: infoButton
                            objectName: "heroInfo"
                            variant: "glass"
                            grows: true
                            glyph: "ⓘ"
                            text: page.tr("welcome.guest.more_info")
                            onClicked: { page.opener = infoButton; page.openHero() }
                            onActiveFocusChanged: if (activeFocus) page.scrollToTop()
                            Keys.onUpPressed: signIn.forceActiveFocus(Qt.TabFocusReason)
                            Keys.onDownPressed: event => event.accepted = page.focusFirstChannel() || page.focusFirstMovie()
                            KeyNavigation.left: playButton
                        }
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom; anchors.bottomMargin: 16
                    spacing: 6
                    visible: page.heroes.length > 0
                    Repeater {
                        model: page.heroes.length
                        Rectangle {
                            width: index === page.heroIndex ? 24 : 8; height: 4; radius: 2
                            color: index === page.heroIndex ? AppTheme.primary : "grey"
                            Behavior on width { NumberAnimation { duration: 300 } }
                            Behavior on color { ColorAnimation { duration: 300 } }
                        }
                    }
                }
            }

            Item { width: 1; height: 20 }

            Column {
                id: channelSection
                width: parent.width
                visible: page.channels.length > 0
                spacing: 4
                Label { textFormat: Text.PlainText; objectName: "channelHeading"; anchors.left: parent.left; anchors.leftMargin: 40; text: "🔴 " + page.tr("welcome.guest.live_now"); color: "white"; font.pixelSize: 22; font.bold: true }
                Label { anchors.left: parent.left; anchors.leftMargin: 40; text: page.tr("welcome.guest.trending"); color: "#B0B8C1"; font.pixelSize: 14 }
                ListView {
                    id: channelList
                    objectName: "channelRow"
                    width: parent.width; height: 170
                    orientation: ListView.Horizontal
                    leftMargin: 40; rightMargin: 40
                    spacing: 16
                    clip: false
                    // The focused card, grown and ringed, stays the margin clear of the edges.
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: leftMargin
                    preferredHighlightEnd: width - rightMargin
                    highlightMoveDuration: 200
                    model: page.channels
                    onActiveFocusChanged: if (activeFocus) page.ensureVisible(channelSection)
                    delegate: FocusScope {
                        width: 200; height: 170
                        GuestCard {
                            objectName: "channel_" + index
                            width: 200; height: 130
                            anchors.verticalCenter: parent.verticalCenter
                            focus: true
                            item: modelData
                            live: true
                            liveText: page.tr("welcome.guest.live")
                            onActivated: { page.opener = channelList; WelcomeController.openGuestChannel(index) }
                            onActiveFocusChanged: if (activeFocus) channelList.currentIndex = index
                            Keys.onUpPressed: page.heroes.length > 0 ? page.focusHeroPlay() : signIn.forceActiveFocus(Qt.TabFocusReason)
                            Keys.onDownPressed: page.focusFirstMovie()
                        }
                    }
                }
            }

            Column {
                id: movieSection
                width: parent.width
                visible: page.movies.length > 0
                spacing: 4
                Label { textFormat: Text.PlainText; objectName: "movieHeading"; anchors.left: parent.left; anchors.leftMargin: 40; text: "🎬 " + page.tr("welcome.guest.popular_movies"); color: "white"; font.pixelSize: 22; font.bold: true }
                Label { anchors.left: parent.left; anchors.leftMargin: 40; text: page.tr("welcome.guest.handpicked"); color: "#B0B8C1"; font.pixelSize: 14 }
                ListView {
                    id: movieList
                    objectName: "movieRow"
                    width: parent.width; height: 265
                    orientation: ListView.Horizontal
                    leftMargin: 40; rightMargin: 40
                    spacing: 16
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: leftMargin
                    preferredHighlightEnd: width - rightMargin
                    highlightMoveDuration: 200
                    model: page.movies
                    onActiveFocusChanged: if (activeFocus) page.ensureVisible(movieSection)
                    delegate: FocusScope {
                        width: 150; height: 265
                        GuestCard {
                            objectName: "movie_" + index
                            width: 150; height: 225
                            anchors.verticalCenter: parent.verticalCenter
                            focus: true
                            item: modelData
                            onActivated: { page.opener = movieList; WelcomeController.openGuestMovie(index) }
                            onActiveFocusChanged: if (activeFocus) movieList.currentIndex = index
                            // Without channels the hero is next above, so the keys never get stuck.
                            Keys.onUpPressed: page.channels.length > 0 ? page.focusFirstChannel() : page.focusHeroPlay()
                            // Nothing lies below the last row.
                            Keys.onDownPressed: {}
                        }
                    }
                }
            }

            Item { width: 1; height: 100 }
        }
    }

    // Loading view.
    Column {
        anchors.centerIn: parent
        visible: page.loading
        spacing: 16
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80; height: 80; radius: 16; color: "#1E252E"
            BusyIndicator { anchors.centerIn: parent; running: page.loading; palette.dark: AppTheme.primary }
        }
        Label { objectName: "guestLoadingText"; text: page.tr("welcome.guest.loading"); color: "#B0B8C1"; font.pixelSize: 16 }
    }

    // Error view: the way out is "Try Again" (and "Sign In" above).
    Column {
        anchors.centerIn: parent
        visible: !page.loading && page.errorText !== ""
        spacing: 16
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "☁"; color: "#6B7280"; font.pixelSize: 64 }
        Label { textFormat: Text.PlainText; objectName: "guestErrorText"; anchors.horizontalCenter: parent.horizontalCenter; text: page.errorText; color: "white"; font.pixelSize: 18 }
        AppButton {
            id: retry
            objectName: "tryAgain"
            variant: "filled"
            grows: true
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "⟳"
            text: page.tr("welcome.guest.try_again")
            onClicked: page.load()
            Keys.onUpPressed: signIn.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // The floating header, over every view.
    Rectangle {
        id: header
        objectName: "guestHeader"
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        height: 70
        readonly property real topOpacity: WelcomeController.headerOpacity(flick.contentY)
        // Once the page scrolls, the header fills in downwards too, so the hero's buttons that
        // pass beneath it do not show through the header's own button.
        readonly property real bottomOpacity: Math.max(0, Math.min(1, flick.contentY / 150))
        // A phone-wide window keeps narrower edges, and drops the name beside the logo where it
        // would run under "Sign In".
        readonly property real edge: width < 600 ? 16 : 40
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.059, 0.078, 0.098, header.topOpacity) }
            GradientStop { position: 1; color: Qt.rgba(0.059, 0.078, 0.098, header.bottomOpacity) }
        }
        Row {
            anchors.left: parent.left; anchors.leftMargin: header.edge
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Rectangle {
                width: 38; height: 38; radius: 8
                gradient: Gradient {
                    GradientStop { position: 0; color: "#E53935" }
                    GradientStop { position: 1; color: "#B71C1C" }
                }
                Label { anchors.centerIn: parent; text: "▶"; color: "white"; font.pixelSize: 18 }
            }
            Label {
                objectName: "guestWordmark"
                visible: header.width - 2 * header.edge - 48 - implicitWidth - 16 >= signIn.width
                text: "ZUVELO"; color: "white"; font.pixelSize: 22; font.bold: true; font.letterSpacing: 3
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        AppButton {
            id: signIn
            objectName: "signIn"
            variant: "outline"
            anchors.right: parent.right; anchors.rightMargin: header.edge
            anchors.verticalCenter: parent.verticalCenter
            glyph: "➜"
            glyphPointsOn: true
            text: page.tr("welcome.guest.sign_in")
            onClicked: { page.opener = signIn; WelcomeController.signIn() }
            onActiveFocusChanged: if (activeFocus) page.scrollToTop()
            Keys.onDownPressed: event => {
                event.accepted = true
                if (page.heroes.length > 0 && flick.visible)
                    page.focusHeroPlay()
                else if (retry.visible)
                    retry.forceActiveFocus(Qt.TabFocusReason)
                else if (flick.visible)
                    page.focusFirstChannel()
            }
        }
    }
}
