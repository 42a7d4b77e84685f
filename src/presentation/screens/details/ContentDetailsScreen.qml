import QtQuick
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Details

// The details of one catalogue item: a large header image, name, group and live badge, Play,
// Save (the favourite as the catalogue holds it) and Share, an About text and the stream's
// technical information.
DetailPage {
    id: page
    objectName: "contentDetails"
    property var channel
    readonly property alias controller: ctl
    readonly property var info: ctl.info

    pageTitle: info.name || ""
    headerHeight: Math.max(300, height / 2)
    firstControl: playButton

    ItemDetailController {
        id: ctl
        item: page.channel
        onFavoriteToggled: (ok, added) => {
            if (!ok)
                page.snackBar.show(page.t("details.favorite_failed"), false)
        }
    }
    TextEdit { id: clipboard; visible: false }
    function share() {
        clipboard.text = ctl.shareText()
        clipboard.selectAll()
        clipboard.copy()
        page.snackBar.show(page.t("details.content.copied"), true)
    }

    headerContent: [
        Rectangle { anchors.fill: parent; color: "#2A2A2A" },
        Text {
            anchors.centerIn: parent
            visible: headerImage.status !== Image.Ready
            text: "\uD83D\uDCFA"
            font.pixelSize: 96
            opacity: 0.5
        },
        Image {
            id: headerImage
            anchors.fill: parent
            source: page.info.logo || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        },
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.7; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: AppTheme.pageBackground }
            }
        }
    ]

    Text {
        objectName: "itemName"
        width: parent.width
        text: page.info.name || ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 30
        font.bold: true
        wrapMode: Text.Wrap
    }
    Row {
        spacing: 10
        Rectangle {
            objectName: "groupChip"
            visible: !!page.info.group
            width: groupText.implicitWidth + 20
            height: 26
            radius: 6
            color: Qt.rgba(1, 1, 1, 0.12)
            Text { textFormat: Text.PlainText; id: groupText; anchors.centerIn: parent; text: page.info.group || ""; color: AppTheme.secondaryText; font.pixelSize: 13 }
        }
        LiveBadge { small: true; anchors.verticalCenter: parent.verticalCenter }
    }
    Row {
        spacing: 12
        DetailButton {
            id: playButton
            objectName: "playButton"
            width: 280
            filled: true
            icon: "\u25B6"
            text: page.t("details.content.play")
            onClicked: ctl.playItem()
            KeyNavigation.right: saveButton
        }
        DetailButton {
            id: saveButton
            objectName: "saveButton"
            width: 140
            busy: ctl.busy
            icon: ctl.isFavorite ? "\u2665" : "\u2661"
            text: page.t(ctl.isFavorite ? "details.saved" : "details.save")
            contentColor: ctl.isFavorite ? "#FF5252" : Qt.rgba(1, 1, 1, 0.7)
            outline: ctl.isFavorite ? "#FF5252" : Qt.rgba(1, 1, 1, 0.35)
            onClicked: ctl.toggleFavorite()
            KeyNavigation.left: playButton
            KeyNavigation.right: shareButton
        }
        DetailButton {
            id: shareButton
            objectName: "shareButton"
            round: true
            icon: "\u21AA"
            Accessible.name: page.t("details.content.share")
            onClicked: page.share()
            KeyNavigation.left: saveButton
        }
    }
    DetailSection {
        title: page.t("details.content.about")
        Text {
            objectName: "aboutText"
            width: parent.width
            text: page.t("details.content.watch_live").arg(page.info.name || "")
                  + (page.info.group ? page.t("details.content.category_sentence").arg(page.info.group) : "")
                  + " " + page.t("details.content.enjoy")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }
    DetailSection {
        title: page.t("details.content.technical")
        Repeater {
            model: {
                const rows = [{ key: "channel_id", label: "details.content.channel_id", value: page.info.id || "" },
                              { key: "stream_type", label: "details.stream_type", value: page.t("details.content.live_iptv") }]
                if (page.info.protocol)
                    rows.push({ key: "protocol", label: "details.content.protocol", value: page.info.protocol })
                return rows
            }
            delegate: Row {
                required property var modelData
                objectName: "techRow_" + modelData.key
                spacing: 0
                Text { textFormat: Text.PlainText; width: 120; text: page.t(modelData.label); color: AppTheme.secondaryText; font.pixelSize: 14 }
                Text { textFormat: Text.PlainText; objectName: "techValue"; text: modelData.value; color: "white"; font.pixelSize: 14 }
            }
        }
    }
}
