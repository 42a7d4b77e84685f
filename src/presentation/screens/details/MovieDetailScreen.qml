import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Player
import Zuvelo.Screens.Details
import "details_navigation.js" as Nav

// The page of one movie: backdrop with a play badge, the clean title, rating, facts, "Play Now"
// with the resume question, the favourite, cast, synopsis, details, features and films like it.
DetailPage {
    id: page
    objectName: "movieDetail"
    property var movie
    readonly property alias controller: ctl
    readonly property var info: ctl.info
    readonly property alias resumeDialog: resumeDialog

    pageTitle: info.title || ""
    headerHeight: 400
    firstControl: playButton

    ItemDetailController {
        id: ctl
        item: page.movie
        onFavoriteToggled: (ok, added) => {
            if (!ok)
                page.snackBar.show(page.t("details.favorite_failed"), false)
            else
                page.snackBar.show(page.t(added ? "details.added_favorites" : "details.removed_favorites"), true)
        }
        onResumeAsked: (position, total) => resumeDialog.show(position, page.info.name, total)
    }
    Component.onCompleted: ctl.loadRelatedMovies()

    ResumePlaybackDialog {
        id: resumeDialog
        parent: Overlay.overlay
        onAnswered: (resume) => ctl.openMovie(resume ? resumeDialog.position : 0)
        onClosed: playButton.forceActiveFocus()
    }

    headerContent: [
        Rectangle { anchors.fill: parent; color: "#1E1E1E" },
        Text {
            anchors.centerIn: parent
            visible: backdrop.status !== Image.Ready
            text: "\uD83C\uDFAC"
            color: "grey"
            font.pixelSize: 96
            opacity: 0.5
        },
        Image {
            id: backdrop
            objectName: "backdropImage"
            anchors.fill: parent
            // The backdrop, else the logo; a failed backdrop falls back to the logo.
            property bool backdropFailed: false
            source: !backdropFailed && page.info.backdrop ? page.info.backdrop : (page.info.logo || "")
            onStatusChanged: if (status === Image.Error && page.info.backdrop && !backdropFailed) backdropFailed = true
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        },
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.3) }
                GradientStop { position: 0.7; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: AppTheme.pageBackground }
            }
        },
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 80
            spacing: 12
            Rectangle {
                objectName: "playBadge"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80; height: 80
                radius: 40
                color: AppTheme.primary
                border.width: 6
                border.color: AppTheme.primaryGlow
                Text { anchors.centerIn: parent; text: "\u25B6"; color: "white"; font.pixelSize: 32 }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.t("details.movie.click_to_play")
                color: "white"
                font.pixelSize: 13
                font.bold: true
                font.letterSpacing: 2
            }
            TapHandler { onTapped: ctl.playMovie() }
        }
    ]

    Rectangle {
        objectName: "typeBadge"
        // At the start of the line, the right in a right-to-left language, as the rest.
        anchors.left: parent.left
        width: badgeText.implicitWidth + 20
        height: 26
        radius: 6
        color: AppTheme.primary
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "\uD83C\uDFAC " + page.t("details.movie.badge")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.bold: true
        }
    }
    Text {
        objectName: "movieTitle"
        width: parent.width
        // Set, so that it mirrors: a Latin title starts at the right in Arabic too.
        horizontalAlignment: Text.AlignLeft
        text: page.info.title || ""
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 32
        font.bold: true
        wrapMode: Text.Wrap
    }
    Row {
        objectName: "ratingRow"
        anchors.left: parent.left
        visible: page.info.rating !== undefined
        spacing: 8
        Text { text: "\u2605"; color: page.info.ratingColor || "white"; font.pixelSize: 20 }
        Text {
            objectName: "ratingText"
            text: page.info.rating !== undefined ? page.info.rating.toFixed(1) + "/10" : ""
            textFormat: Text.PlainText
            color: page.info.ratingColor || "white"
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            objectName: "votesText"
            visible: !!page.info.votes
            text: "(" + (page.info.votes || "") + ")"
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Flow {
        objectName: "metaChips"
        width: parent.width
        spacing: 8
        Chip { objectName: "yearChip"; visible: !!page.info.year; icon: "\uD83D\uDCC5"; text: page.info.year || "" }
        Chip {
            objectName: "durationChip"
            icon: "\u23F1"
            text: page.info.duration ? page.t("details.movie.minutes").arg(page.info.duration) : page.t("details.movie.full_movie")
        }
        Chip { text: "HD" }
        Repeater {
            model: page.info.genres ? page.info.genres : (page.info.group ? [page.info.group] : [])
            delegate: Chip { required property var modelData; objectName: "categoryChip"; icon: "\uD83C\uDFF7"; text: modelData }
        }
    }
    Row {
        width: parent.width
        spacing: 12
        AppButton {
            id: playButton
            objectName: "playNowButton"
            variant: "filled"
            width: parent.width - 12 - saveButton.width
            glyph: "\u25B6"
            text: page.t("details.movie.play_now")
            busy: ctl.busy
            onClicked: ctl.playMovie()
            KeyNavigation.right: saveButton
            KeyNavigation.down: related.visible ? related.list : null
        }
        AppButton {
            id: saveButton
            objectName: "saveButton"
            variant: "outline"
            // A third of the row, or what its label needs where a language needs more.
            width: Math.max((parent.width - 12) / 3, implicitWidth)
            glyph: ctl.isFavorite ? "\u2665" : "\u2661"
            text: page.t(ctl.isFavorite ? "details.saved" : "details.save")
            contentColor: ctl.isFavorite ? "#F44336" : "white"
            outlineColor: ctl.isFavorite ? "#F44336" : Qt.rgba(1, 1, 1, 0.35)
            onClicked: ctl.toggleFavorite()
            KeyNavigation.left: playButton
            KeyNavigation.down: related.visible ? related.list : null
        }
    }
    DetailSection {
        objectName: "castSection"
        visible: !!page.info.cast
        title: page.t("details.cast")
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: page.info.cast || []
                delegate: Chip { required property var modelData; icon: "\uD83D\uDC64"; text: modelData }
            }
        }
    }
    DetailSection {
        title: page.t("details.synopsis")
        Text {
            objectName: "synopsisText"
            width: parent.width
            horizontalAlignment: Text.AlignLeft  // mirrors with the page
            text: page.info.synopsis ? page.info.synopsis
                                     : page.info.group ? page.t("details.movie.synopsis_group").arg(page.info.group.toLowerCase())
                                                       : page.t("details.movie.synopsis_default")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 15
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }
    }
    DetailSection {
        title: page.t("details.movie.movie_details")
        Repeater {
            model: {
                const cards = [{ key: "category", label: "details.category", value: page.info.group || page.t("details.movie.movies"), icon: "\uD83D\uDDC2" }]
                if (page.info.nameYear)
                    cards.push({ key: "release_year", label: "details.movie.release_year", value: page.info.nameYear, icon: "\uD83D\uDCC5" })
                cards.push({ key: "quality", label: "details.quality", value: page.t("details.movie.quality_value"), icon: "\u2728" },
                           { key: "stream_type", label: "details.stream_type", value: page.t("details.movie.vod"), icon: "\u25B6" },
                           { key: "language", label: "details.movie.language", value: page.t("details.movie.multi_audio"), icon: "\uD83D\uDDE3" },
                           { key: "runtime", label: "details.movie.runtime", value: page.t("details.movie.full_feature"), icon: "\u23F1" })
                return cards
            }
            delegate: InfoCard {
                required property var modelData
                objectName: "infoCard_" + modelData.key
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
                model: [["HD", "details.f_hd"], ["\u26A1", "details.movie.f_instant"], ["\u21BB", "details.movie.f_replays"],
                        ["\uD83D\uDCF1", "details.movie.f_mobile"]]
                delegate: Chip { required property var modelData; icon: modelData[0]; text: page.t(modelData[1]) }
            }
        }
    }
    Item { width: 1; height: 4 }
    ContentCarousel {
        id: related
        objectName: "moreLikeThis"
        width: parent.width
        title: page.t("details.movie.more_like_this")
        items: ctl.relatedMovies
        upTarget: playButton
        onItemTapped: (channel) => Nav.openMovie(page, channel)
    }
}
