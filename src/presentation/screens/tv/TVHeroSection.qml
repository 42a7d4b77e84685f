import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n

// The rotating banner at the top of the TV home: the current item's backdrop, title and facts,
// and the buttons "Play" and "More Info". The owner supplies the items (maps with id, title,
// overview, imageUrl, backdropUrl, rating, year, duration, genres) and hears play, info and
// navigateOut; it puts focus in with focusPlayButton().
FocusScope {
    id: hero
    objectName: "tvHeroSection"

    property var items: []
    property real viewHeight: parent ? parent.height : 0
    property real heightFraction: 0.62
    property bool autoRotate: true
    property int rotationInterval: 17000
    property int fadeDuration: 500
    property bool hasFocus: false
    property int initialIndex: 0

    property int currentIndex: 0
    // 0 = Play, 1 = More Info.
    property int focusedButton: 0
    readonly property int count: items ? items.length : 0
    readonly property var currentItem: count > 0 ? items[Math.min(currentIndex, count - 1)] : null
    readonly property alias playButton: playButton
    readonly property alias infoButton: infoButton
    readonly property alias content: content

    signal play(var item, int index)
    signal info(var item, int index)
    signal navigateOut(int direction)

    function focusPlayButton() {
        focusedButton = 0
        playButton.forceActiveFocus()
    }

    function focusFocusedButton() {
        (focusedButton === 1 ? infoButton : playButton).forceActiveFocus()
    }

    function startRotation() {
        rotationTimer.restart()
    }

    function handleKey(event) {
        if (event.isAutoRepeat || count === 0)
            return false
        if (TVFocus.isSelect(event.key)) {
            if (focusedButton === 1)
                info(currentItem, currentIndex)
            else
                play(currentItem, currentIndex)
            return true
        }
        const direction = TVFocus.toDirection(event.key)
        if (direction === TVFocus.None)
            return false
        if (direction === TVFocus.Right) {
            if (focusedButton === 0) {
                focusedButton = 1
                infoButton.forceActiveFocus()
            } else {
                navigateOut(TVFocus.Right)
            }
        } else if (direction === TVFocus.Left) {
            if (focusedButton === 1) {
                focusedButton = 0
                playButton.forceActiveFocus()
            } else {
                navigateOut(TVFocus.Left)
            }
        } else if (direction === TVFocus.Down) {
            navigateOut(TVFocus.Down)
        }
        // Up stays here: nothing above the banner.
        return true
    }

    implicitHeight: viewHeight * heightFraction
    height: implicitHeight
    clip: true

    Component.onCompleted: {
        currentIndex = Math.max(0, Math.min(initialIndex, Math.max(0, count - 1)))
        content.opacity = 0
        fadeIn.start()
    }
    onHasFocusChanged: if (hasFocus) Qt.callLater(() => { if (hero.hasFocus && hero.visible) hero.focusFocusedButton() })
    onCountChanged: if (currentIndex >= count) currentIndex = 0

    Keys.onPressed: (event) => { event.accepted = handleKey(event) }

    Timer {
        id: rotationTimer
        objectName: "heroRotation"
        interval: hero.rotationInterval
        repeat: true
        running: hero.autoRotate && hero.count >= 2 && hero.visible
        onTriggered: if (hero.count > 0) rotate.restart()
    }

    SequentialAnimation {
        id: rotate
        NumberAnimation { target: content; property: "opacity"; to: 0; duration: hero.fadeDuration; easing.type: Easing.InOutQuad }
        ScriptAction {
            script: {
                if (hero.visible && hero.count > 0)
                    hero.currentIndex = (hero.currentIndex + 1) % hero.count
            }
        }
        NumberAnimation { target: content; property: "opacity"; to: 1; duration: hero.fadeDuration; easing.type: Easing.InOutQuad }
    }
    NumberAnimation { id: fadeIn; target: content; property: "opacity"; to: 1; duration: hero.fadeDuration; easing.type: Easing.InOutQuad }

    // Nothing to show yet: a dark box with a spinner.
    Rectangle {
        anchors.fill: parent
        visible: hero.count === 0
        gradient: Gradient {
            GradientStop { position: 0; color: "#212121" }
            GradientStop { position: 1; color: "black" }
        }
        BusyIndicator {
            anchors.centerIn: parent
            Material.accent: AppTheme.primary
            running: parent.visible
        }
    }

    Item {
        id: content
        objectName: "heroContent"
        anchors.fill: parent
        visible: hero.count > 0

        readonly property string backdrop: {
            const item = hero.currentItem
            if (!item)
                return ""
            return item.backdropUrl && item.backdropUrl.length > 0 ? item.backdropUrl : (item.imageUrl || "")
        }
        readonly property bool canLoad: /^https?:\/\/[^\s/]+/i.test(backdrop)

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#1E1E2E" }
                GradientStop { position: 1; color: "#0A0A0A" }
            }
        }
        Rectangle {
            anchors.fill: parent
            color: "#2A2A2A"
            visible: content.canLoad
            // Above the title and facts, which fill the banner's lower part: drawn over them it
            // would cut through the title's letters. Left out when a short banner has no room.
            Text {
                objectName: "heroImageError"
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.round((details.y - height) / 2)
                visible: backdropImage.status === Image.Error && details.y >= height
                text: "⚠"
                color: "#777777"
                font.pixelSize: 48
            }
        }
        Image {
            id: backdropImage
            objectName: "heroBackdrop"
            anchors.fill: parent
            source: content.canLoad ? content.backdrop : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
            onStatusChanged: if (status === Image.Ready) console.info("Hero backdrop shown")
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 250
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.6; color: Qt.rgba(0, 0, 0, 0.9) }
                GradientStop { position: 1; color: "black" }
            }
        }
        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 400
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: "transparent" }
            }
        }

        Column {
            id: details
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 60
            anchors.rightMargin: 60
            anchors.bottomMargin: 80
            spacing: 10

            readonly property var item: hero.currentItem || ({})
            readonly property bool hasRating: typeof item.rating === "number" && !isNaN(item.rating)
            readonly property bool hasYear: !!item.year && item.year.length > 0
            readonly property bool hasDuration: !!item.duration && item.duration.length > 0
            // In a short window the banner cannot hold three lines of overview under a two-line
            // title: the overview gives up the lines that would push the title off its top.
            readonly property real roomAbove: 24
            readonly property real otherHeights: (heroFacts.visible ? heroFacts.height + spacing : 0)
                                                 + heroTitle.height + spacing
                                                 + (heroGenres.visible ? heroGenres.height + spacing : 0)
                                                 + spacing + 6 + spacing + heroButtons.height
            readonly property int overviewLines: Math.max(0, Math.min(3, Math.floor(
                (hero.height - anchors.bottomMargin - roomAbove - otherHeights) / overviewMetrics.height)))
            FontMetrics { id: overviewMetrics; font.pixelSize: 16 }

            Row {
                id: heroFacts
                objectName: "heroFacts"
                anchors.left: parent.left
                spacing: 12
                visible: details.hasRating || details.hasYear || details.hasDuration
                Rectangle {
                    visible: details.hasRating
                    width: ratingText.implicitWidth + 16
                    height: ratingText.implicitHeight + 6
                    radius: 4
                    color: "#FFC107"
                    Text {
                        id: ratingText
                        objectName: "heroRating"
                        anchors.centerIn: parent
                        text: "★ " + (details.hasRating ? details.item.rating.toFixed(1) : "")
                        textFormat: Text.PlainText
                        color: "black"
                        font.bold: true
                        font.pixelSize: 14
                    }
                }
                Text {
                    objectName: "heroYear"
                    visible: details.hasYear
                    text: details.item.year || ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                }
                Text {
                    objectName: "heroFactsDot"
                    visible: details.hasYear && details.hasDuration
                    text: "•"
                    color: "white"
                    font.pixelSize: 16
                }
                Text {
                    objectName: "heroDuration"
                    visible: details.hasDuration
                    text: details.item.duration || ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                }
            }
            Text {
                id: heroTitle
                objectName: "heroTitle"
                anchors.left: parent.left
                horizontalAlignment: Text.AlignLeft
                width: Math.min(parent.width, 900)
                text: details.item.title || ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 42
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                id: heroGenres
                objectName: "heroGenres"
                anchors.left: parent.left
                readonly property var genres: details.item.genres || []
                visible: genres.length > 0
                text: genres.slice(0, 4).join(" • ")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 16
            }
            Text {
                objectName: "heroOverview"
                anchors.left: parent.left
                horizontalAlignment: Text.AlignLeft
                visible: !!details.item.overview && details.item.overview.length > 0 && details.overviewLines > 0
                width: Math.min(parent.width, 700)
                text: details.item.overview || ""
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 16
                maximumLineCount: Math.max(1, details.overviewLines)
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Item { width: 1; height: 6 }
            Row {
                id: heroButtons
                anchors.left: parent.left
                spacing: 16
                // The banner keeps the keys in its own scope and says which button shows the ring.
                AppButton {
                    id: playButton
                    objectName: "heroPlay"
                    variant: "filled"
                    accent: "white"
                    contentColor: "black"
                    grows: true
                    text: Localization.tr("home.play", Localization.language)
                    glyph: "▶"
                    showsFocus: hero.hasFocus && hero.focusedButton === 0
                    onClicked: { hero.focusedButton = 0; hero.play(hero.currentItem, hero.currentIndex) }
                }
                AppButton {
                    id: infoButton
                    objectName: "heroInfo"
                    variant: "glass"
                    grows: true
                    text: Localization.tr("home.more_info", Localization.language)
                    glyph: "ⓘ"
                    showsFocus: hero.hasFocus && hero.focusedButton === 1
                    onClicked: { hero.focusedButton = 1; hero.info(hero.currentItem, hero.currentIndex) }
                }
            }
        }
    }

    // One pill per item; the current one wide and in the focus colour.
    Row {
        objectName: "heroIndicators"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 8
        visible: hero.count >= 2
        Repeater {
            model: hero.count
            Rectangle {
                required property int index
                width: index === hero.currentIndex ? 24 : 8
                height: 8
                radius: 4
                color: index === hero.currentIndex ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.4)
                Behavior on width { NumberAnimation { duration: 200 } }
                Behavior on color { ColorAnimation { duration: 200 } }
            }
        }
    }
}
