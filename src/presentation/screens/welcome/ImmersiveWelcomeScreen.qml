import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Welcome

// The first page a new visitor sees: three pages (brand, selling points, the choice between an
// account and the free catalogue) over a drifting wall of guest posters. Keys: ←/→ turn the
// pages, Return on "Skip" jumps to the choice (Tab stays on it), ←/→ and Tab move between the two
// choices.
Page {
    id: page
    objectName: "welcomePagerScreen"
    readonly property bool ready: !WelcomeController.isLoading && WelcomeController.hasChannels
    readonly property var posters: WelcomeController.posterUrls
    property int currentPage: pager.currentIndex

    function tr(key) { return Localization.tr(key, Localization.language) }
    function skipToDecision() {
        if (pager.currentIndex !== 2)
            pager.currentIndex = 2
    }
    // The choice taken last: back from it, the keys return to it.
    property Item lastChoice: null
    function focusPage() {
        if (!ready)
            page.forceActiveFocus()
        else if (pager.currentIndex === 2)
            (lastChoice || getStarted).forceActiveFocus(Qt.TabFocusReason)
        else
            skip.forceActiveFocus(Qt.TabFocusReason)
    }

    background: Rectangle { color: "#0F1419" }
    focus: true
    Component.onCompleted: WelcomeController.startGuestLoad()
    // The controls of the page shown: keys already on one of them stay where they are.
    function keysOnShownControl() {
        return pager.currentIndex === 2 ? getStarted.activeFocus || explore.activeFocus : skip.activeFocus
    }
    // The page takes the keys back as it starts to slide in, so a key pressed during the slide
    // has already moved them; the end of the slide places them only if they are nowhere here.
    StackView.onActivated: {
        if (!keysOnShownControl())
            focusPage()
        console.info("📄 Screen ready:", objectName)
    }
    onReadyChanged: {
        Qt.callLater(focusPage)
        if (ready)
            console.info("🎬 Welcome pager ready")
    }
    onCurrentPageChanged: {
        Qt.callLater(focusPage)
        console.info("📖 Welcome page:", currentPage)
    }

    // Loading view.
    Column {
        anchors.centerIn: parent
        visible: !page.ready
        spacing: 16
        Image { anchors.horizontalCenter: parent.horizontalCenter; width: 120; height: 120; source: "qrc:/logo/app_icon.png"; fillMode: Image.PreserveAspectFit }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "ZUVELO"; color: "white"; font.pixelSize: 32; font.bold: true; font.letterSpacing: 6 }
        Label {
            id: loadingText
            objectName: "welcomeLoadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            property real dots: 0
            text: page.tr("welcome.pager.loading") + ".".repeat(Math.floor(4 * dots) % 4)
            textFormat: Text.PlainText
            color: AppTheme.primary; font.pixelSize: 16
            NumberAnimation on dots { from: 0; to: 1; duration: 1500; loops: Animation.Infinite; running: !page.ready }
        }
    }

    Item {
        id: pagerView
        anchors.fill: parent
        visible: page.ready

        // The poster wall: 4 rows × 5 tiles of guest posters drifting around the screen.
        Item {
            id: wall
            anchors.fill: parent
            property real t: 0
            NumberAnimation on t { from: 0; to: 1; duration: 20000; loops: Animation.Infinite; running: pagerView.visible }
            transform: Translate { x: 30 * Math.sin(2 * Math.PI * wall.t); y: 20 * Math.cos(2 * Math.PI * wall.t) }
            Repeater {
                model: 20
                Rectangle {
                    readonly property int r: Math.floor(index / 5)
                    readonly property int c: index % 5
                    readonly property real p: wall.t + 0.2 * (c + r)
                    readonly property real w: page.width * 0.35
                    readonly property real h: page.height * 0.42
                    width: w - 8; height: h - 8
                    x: c * w - 0.3 * w + 15 * Math.sin(2 * Math.PI * p)
                    y: r * h - 0.2 * h + 10 * Math.cos(2 * Math.PI * p)
                    opacity: Math.max(0.3, Math.min(0.7, 0.4 + 0.15 * Math.sin(Math.PI * p)))
                    scale: 1 + 0.08 * Math.sin(2 * Math.PI * p)
                    radius: 12
                    clip: true
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#00829B" }
                        GradientStop { position: 1; color: "#0B3B46" }
                    }
                    Image {
                        anchors.fill: parent
                        source: page.posters.length > 0 ? page.posters[(c + 5 * r) % page.posters.length] : ""
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                }
            }
        }

        // Three soft glows drifting over the wall.
        Repeater {
            model: [
                { x: 0.0, y: 0.0, tint: "#00829B", duration: 15000, f: 1, grow: 0.2 },
                { x: 1.0, y: 1.0, tint: "#FF8A00", duration: 20000, f: -0.8, grow: 0.25 },
                { x: 0.0, y: 0.5, tint: "#00BCD4", duration: 25000, f: 0.6, grow: 0.22 },
            ]
            Rectangle {
                id: glow
                property real v: 0
                NumberAnimation on v { from: 0; to: 1; duration: modelData.duration; loops: Animation.Infinite; running: pagerView.visible }
                width: Math.max(page.width, page.height) * 1.5; height: width; radius: width / 2
                x: modelData.x * page.width - width / 2 + 0.15 * modelData.f * page.width * Math.sin(2 * Math.PI * v)
                y: modelData.y * page.height - height / 2 + 0.15 * modelData.f * page.height * Math.cos(2 * Math.PI * v)
                scale: 1 + modelData.grow * v
                opacity: 0.12
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: modelData.tint }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.059, 0.078, 0.098, 0.7) }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0.059, 0.078, 0.098, 0.9) }
            }
        }

        // A tap that no control takes jumps to the choice.
        MouseArea { anchors.fill: parent; onClicked: page.skipToDecision() }

        SwipeView {
            id: pager
            objectName: "welcomePager"
            anchors.fill: parent
            focusPolicy: Qt.NoFocus
            // The jump to the choice takes 400 ms.
            Component.onCompleted: contentItem.highlightMoveDuration = 400

            Item {
                MouseArea { anchors.fill: parent; onClicked: page.skipToDecision() }
                Column {
                    anchors.centerIn: parent
                    spacing: 16
                    Image { anchors.horizontalCenter: parent.horizontalCenter; width: 120; height: 120; source: "qrc:/logo/app_icon.png"; fillMode: Image.PreserveAspectFit }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: "ZUVELO"; color: "white"; font.pixelSize: 56; font.bold: true; font.letterSpacing: 10 }
                    Label { anchors.horizontalCenter: parent.horizontalCenter; text: page.tr("welcome.pager.tagline"); color: "#B0B8C1"; font.pixelSize: 20 }
                }
            }
            Item {
                MouseArea { anchors.fill: parent; onClicked: page.skipToDecision() }
                Column {
                    anchors.centerIn: parent
                    spacing: 16
                    // A narrow window wraps the lines and the pills instead of cutting them at both sides.
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, page.width - 48)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.tr("welcome.pager.thousands"); color: "white"; font.pixelSize: 40; font.bold: true
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, page.width - 48)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.tr("welcome.pager.zero_hassle"); color: "#FF9800"; font.pixelSize: 40; font.bold: true
                    }
                    Grid {
                        anchors.horizontalCenter: parent.horizontalCenter
                        // The pills in one row, or one under another where the row does not fit.
                        readonly property real oneRowWidth: {
                            let total = -columnSpacing
                            for (let i = 0; i < pillRepeater.count; ++i)
                                total += pillRepeater.itemAt(i) ? pillRepeater.itemAt(i).width + columnSpacing : 0
                            return total
                        }
                        columns: oneRowWidth <= page.width - 48 ? pillRepeater.count : 1
                        horizontalItemAlignment: Grid.AlignHCenter
                        columnSpacing: 12
                        rowSpacing: 12
                        Repeater {
                            id: pillRepeater
                            model: [["📺", "welcome.pager.live_tv"], ["🎬", "welcome.pager.movies"], ["🎞", "welcome.pager.series"]]
                            Rectangle {
                                width: pill.implicitWidth + 28; height: 40; radius: 20
                                color: Qt.rgba(1, 1, 1, 0.12); border.color: Qt.rgba(1, 1, 1, 0.25)
                                Label { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: modelData[0] + "  " + page.tr(modelData[1]); color: "white"; font.pixelSize: 16 }
                            }
                        }
                    }
                }
            }
            Item {
                Column {
                    anchors.centerIn: parent
                    spacing: 32
                    Label {
                        objectName: "readyTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // A narrow window wraps the question instead of cutting it at both sides.
                        width: Math.min(implicitWidth, page.width - 48)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.tr("welcome.pager.ready"); color: "white"; font.pixelSize: 40; font.bold: true
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 24
                        WelcomeTile {
                            id: getStarted
                            objectName: "pagerGetStarted"
                            width: Math.min(320, (page.width - 72) / 2); height: 200
                            accent: true
                            glyph: "▶"
                            title: page.tr("welcome.pager.get_started")
                            line: page.tr("welcome.pager.create_account")
                            onActivated: {
                                page.lastChoice = getStarted
                                WelcomeController.navigateToAuth()
                            }
                            KeyNavigation.right: explore
                            Keys.onPressed: (event) => {
                                if (AppTheme.readingKey(event.key) === Qt.Key_Left) {
                                    pager.currentIndex = 1
                                    event.accepted = true
                                }
                            }
                            KeyNavigation.tab: explore
                        }
                        WelcomeTile {
                            id: explore
                            objectName: "pagerExplore"
                            width: getStarted.width; height: 200
                            accent: true
                            glyph: "🧭"
                            title: page.tr("welcome.pager.explore")
                            line: page.tr("welcome.pager.browse")
                            onActivated: {
                                page.lastChoice = explore
                                WelcomeController.navigateToExplore()
                            }
                            KeyNavigation.left: getStarted
                            KeyNavigation.tab: getStarted
                        }
                    }
                }
            }
        }

        AppButton {
            id: skip
            objectName: "skipButton"
            variant: "glass"
            visible: pager.currentIndex !== 2
            anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 24
            text: "⏩ " + page.tr("welcome.pager.skip")
            onClicked: page.skipToDecision()
            // "Skip" is the only control of the first two pages: Tab and Shift+Tab keep it (the
            // focus chain would go on to the choices, out of sight on the last page).
            keyFilter: (event) => {
                const key = AppTheme.readingKey(event.key)
                if (key === Qt.Key_Right)
                    pager.currentIndex = pager.currentIndex + 1
                else if (key === Qt.Key_Left && pager.currentIndex > 0)
                    pager.currentIndex = pager.currentIndex - 1
                else if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                    return false
                event.accepted = true
                return true
            }
        }

        Label {
            objectName: "swipeHint"
            visible: pager.currentIndex !== 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: bars.top; anchors.bottomMargin: 16
            text: page.tr("welcome.pager.continue_hint")
            textFormat: Text.PlainText
            color: "#B0B8C1"; font.pixelSize: 14
        }

        Row {
            id: bars
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 32
            spacing: 6
            Repeater {
                model: 3
                Rectangle {
                    width: index === pager.currentIndex ? 24 : 8; height: 4; radius: 2
                    color: index === pager.currentIndex ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.3)
                    Behavior on width { NumberAnimation { duration: 300 } }
                    Behavior on color { ColorAnimation { duration: 300 } }
                }
            }
        }
    }
}
