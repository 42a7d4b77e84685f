import QtQuick
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Details

// The information page of one live channel: its logo, name and group, "Watch Live", the
// favourite toggle and fixed descriptive sections.
DetailPage {
    id: page
    objectName: "liveChannelDetail"
    property var channel
    readonly property alias controller: ctl
    readonly property var info: ctl.info

    pageTitle: info.name || ""
    headerHeight: 300
    firstControl: watchButton

    ItemDetailController {
        id: ctl
        item: page.channel
        onFavoriteToggled: (ok, added) => {
            if (!ok)
                page.snackBar.show(page.t("details.favorite_failed"), false)
            else
                page.snackBar.show(page.t(added ? "details.added_favorites" : "details.removed_favorites"), true)
        }
    }

    headerContent: [
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0.51, 0.61, 0.3) }
                GradientStop { position: 1; color: AppTheme.pageBackground }
            }
        },
        Rectangle {
            objectName: "logoTile"
            anchors.centerIn: parent
            width: 160; height: 160
            radius: 20
            color: "white"
            Image {
                id: logo
                objectName: "logoImage"
                anchors.fill: parent
                anchors.margins: 16
                source: page.info.logo || ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status === Image.Ready
            }
            Text {
                objectName: "logoFallback"
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                text: "\uD83D\uDCFA"
                color: AppTheme.primary
                font.pixelSize: 72
            }
        },
        LiveBadge { anchors.right: parent.right; anchors.rightMargin: 24; y: 64 }
    ]

    Text {
        objectName: "channelName"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: page.info.name || ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 28
        font.bold: true
        wrapMode: Text.Wrap
    }
    Rectangle {
        objectName: "groupPill"
        visible: !!page.info.group
        anchors.horizontalCenter: parent.horizontalCenter
        width: groupText.implicitWidth + 28
        height: 30
        radius: 15
        color: AppTheme.primaryTint
        Text {
            id: groupText
            anchors.centerIn: parent
            text: page.info.group || ""
            textFormat: Text.PlainText
            color: AppTheme.primary
            font.pixelSize: 14
            font.bold: true
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        AppButton {
            id: watchButton
            objectName: "watchLiveButton"
            variant: "filled"
            width: 320
            glyph: "\u25B6"
            text: page.t("details.live.watch_live")
            onClicked: ctl.playLive()
            KeyNavigation.right: favoriteButton
        }
        AppButton {
            id: favoriteButton
            objectName: "favoriteButton"
            variant: "outline"
            width: 160
            busy: ctl.busy
            glyph: ctl.isFavorite ? "\u2665" : "\u2661"
            contentColor: ctl.isFavorite ? "#F44336" : "white"
            outlineColor: ctl.isFavorite ? "#F44336" : Qt.rgba(1, 1, 1, 0.35)
            Accessible.name: page.t(ctl.isFavorite ? "details.remove_favorite" : "details.add_favorite")
            onClicked: ctl.toggleFavorite()
            KeyNavigation.left: watchButton
        }
    }

    DetailSection {
        title: page.t("details.live.now_playing")
        Rectangle {
            width: parent.width
            height: nowColumn.implicitHeight + 32
            radius: 12
            color: AppTheme.cardColor
            Column {
                id: nowColumn
                x: 16; y: 16
                width: parent.width - 32
                spacing: 10
                // The card's lines start at its leading edge: the right in Arabic.
                Row {
                    objectName: "nowTitleRow"
                    anchors.left: parent.left
                    spacing: 10
                    Text { text: page.t("details.live.live_broadcast"); color: "white"; font.pixelSize: 17; font.bold: true }
                    LiveBadge { small: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Text { textFormat: Text.PlainText; objectName: "nowOngoing"; anchors.left: parent.left; text: "\u23F0 " + page.t("details.live.now_ongoing"); color: AppTheme.secondaryText; font.pixelSize: 14 }
                Text {
                    objectName: "nowText"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: page.t("details.live.enjoy").arg(page.info.name || "")
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    DetailSection {
        title: page.t("details.live.channel_details")
        Repeater {
            model: [
                { label: "details.live.broadcast_type", value: page.t("details.live.live_streaming"), icon: "\uD83D\uDCE1" },
                { label: "details.category", value: page.info.group || page.t("details.live.general"), icon: "\uD83D\uDDC2" },
                { label: "details.quality", value: page.t("details.live.hd"), icon: "\u2728" },
                { label: "details.stream_type", value: page.t("details.live.live_tv_channel"), icon: "\uD83D\uDCFA" }
            ]
            delegate: InfoCard {
                required property var modelData
                objectName: "infoCard_" + modelData.label
                width: parent.width
                icon: modelData.icon
                label: page.t(modelData.label)
                value: modelData.value
            }
        }
    }

    DetailSection {
        title: page.t("details.features")
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: [["\u23F0", "details.live.f_247"], ["HD", "details.f_hd"], ["\u26A1", "details.live.f_low_latency"],
                        ["\uD83D\uDCF1", "details.live.f_mobile"]]
                delegate: Chip { required property var modelData; icon: modelData[0]; text: page.t(modelData[1]) }
            }
        }
    }

    DetailSection {
        title: page.t("details.live.about_channel")
        Text {
            objectName: "aboutText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.t("details.live.about_text").arg(page.info.name || "")
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
