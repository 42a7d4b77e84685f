import QtQuick
import Zuvelo.Theme

// The poster card of the TV rows and grids; focused, it grows and wears the theme's ring.
Item {
    id: card

    property string imageUrl
    property string title
    property string subtitle
    property real rating: NaN
    property bool focused: false

    readonly property bool canLoadImage: /^https?:\/\/[^\s/]+/i.test(imageUrl)
    // Until the picture is in (a slow host, a failed or empty download), the card shows the
    // placeholder rather than a bare frame.
    readonly property bool showsPlaceholder: !canLoadImage || poster.status !== Image.Ready

    scale: focused ? 1.1 : 1.0
    Behavior on scale { NumberAnimation { duration: 150 } }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: "#2A2A2A"
        clip: true

        Image {
            id: poster
            objectName: "cardImage"
            anchors.fill: parent
            source: card.canLoadImage ? card.imageUrl : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: !card.showsPlaceholder
        }

        Column {
            objectName: "cardPlaceholder"
            anchors.centerIn: parent
            visible: card.showsPlaceholder
            Text { text: "🎬"; font.pixelSize: 40; color: "#777777"; anchors.horizontalCenter: parent.horizontalCenter }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: info.implicitHeight + 24
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
            }
            Column {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                spacing: 2
                // The lines start at the card's leading edge: the right in Arabic, a Latin name too.
                Text {
                    objectName: "cardTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "cardSubtitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: card.subtitle.length > 0
                    text: card.subtitle
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                    // A series' seasons and episodes take two lines in a narrow card rather than
                    // lose the count of episodes.
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "cardRating"
                    anchors.left: parent.left
                    visible: !isNaN(card.rating)
                    text: "<font color='#FFC107'>★</font> " + (isNaN(card.rating) ? "" : card.rating.toFixed(1))
                    textFormat: Text.StyledText
                    color: "white"
                    font.pixelSize: 12
                }
            }
        }
    }

    FocusRing { radius: 10; shown: card.focused }
}
