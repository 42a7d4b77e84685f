import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Screens.Info

// How to reach the maker: Telegram and X (each opens in its app when installed, else on the
// web), the support hours and a pointer to the feedback form. Open signed in or not. Keys:
// Up/Down move between the back button and the two cards, Return opens a card, Escape leaves.
InfoPage {
    id: page
    objectName: "contactUsScreen"
    title: t("info.contact")
    initialFocus: telegramCard
    readonly property alias snackBar: snackBar

    function cards() { return [backButton, telegramCard, xCard] }
    function moveFocus(step) {
        const list = cards()
        const at = list.findIndex(item => item.activeFocus)
        const next = Math.max(0, Math.min(list.length - 1, (at < 0 ? 0 : at) + step))
        if (next === at)
            return false
        list[next].forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    // Past the first or the last of them the arrows scroll the page.
    Keys.onUpPressed: (event) => { event.accepted = page.moveFocus(-1) }
    Keys.onDownPressed: (event) => { event.accepted = page.moveFocus(1) }

    Connections {
        target: ContactUsController
        function onLaunchFailed(key, name, detail) {
            snackBar.show(page.t(key).replace("%1", name).replace("%2", detail))
        }
    }

    // The header: an invitation on the teal gradient.
    Rectangle {
        width: parent.width
        implicitHeight: headerTexts.implicitHeight + 48
        radius: 16
        gradient: Gradient {
            GradientStop { position: 0; color: "#00829B" }
            GradientStop { position: 1; color: "#005F73" }
        }
        Column {
            id: headerTexts
            x: 24; y: 24
            width: parent.width - 48
            spacing: 10
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\uF2CE"
                font.family: iconFont.name
                font.pixelSize: 52
                color: "white"
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.t("contact.get_in_touch")
                color: "white"
                font.pixelSize: 24
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.t("contact.intro")
                color: Qt.rgba(1, 1, 1, 0.9)
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
        }
    }

    ContactCard {
        id: telegramCard
        objectName: "telegramContactCard"
        title: "Telegram"
        handle: "@" + ContactUsController.handle
        description: page.t("contact.telegram_description")
        icon: "\uF48A"
        iconFont: iconFont.name
        accent: "#229ED9"
        onActiveFocusChanged: if (activeFocus) page.reveal(telegramCard)
        onActivated: ContactUsController.launch("telegram")
    }
    ContactCard {
        id: xCard
        objectName: "xContactCard"
        title: page.t("contact.x_title")
        handle: "@" + ContactUsController.handle
        description: page.t("contact.x_description")
        icon: "\uF065"
        iconFont: iconFont.name
        accent: "#E7E9EA"
        onActiveFocusChanged: if (activeFocus) page.reveal(xCard)
        onActivated: ContactUsController.launch("x")
    }

    // Support hours.
    Rectangle {
        objectName: "supportHoursCard"
        width: parent.width
        implicitHeight: hours.implicitHeight + 36
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.05)
        Column {
            id: hours
            x: 18; y: 18
            width: parent.width - 36
            spacing: 12
            // At the card's start, which is its right in Arabic, above the rows' labels.
            Row {
                objectName: "supportHoursTitle"
                anchors.left: parent.left
                spacing: 10
                Text { text: "\uF2FD"; font.family: iconFont.name; font.pixelSize: 22; color: AppTheme.primary }
                Label { text: page.t("contact.support_hours"); color: "white"; font.pixelSize: 17; font.bold: true }
            }
            Repeater {
                model: [["contact.response_time", "contact.response_time_value"], ["contact.language", "contact.language_value"]]
                Row {
                    required property var modelData
                    width: hours.width
                    Label { textFormat: Text.PlainText; width: 160; text: page.t(parent.modelData[0]); color: AppTheme.secondaryText; font.pixelSize: 14; wrapMode: Text.Wrap }
                    Label { textFormat: Text.PlainText; width: parent.width - 160; text: page.t(parent.modelData[1]); color: "white"; font.pixelSize: 14; wrapMode: Text.Wrap }
                }
            }
        }
    }

    // A tip: where questions go inside the app.
    Rectangle {
        objectName: "tipCard"
        width: parent.width
        implicitHeight: tip.implicitHeight + 32
        radius: 14
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.35)
        Row {
            id: tip
            x: 16; y: 16
            width: parent.width - 32
            spacing: 12
            Text { id: bulb; text: "\uF336"; font.family: iconFont.name; font.pixelSize: 24; color: "#FFC107" }
            Column {
                width: parent.width - bulb.width - 12
                spacing: 4
                Label { width: parent.width; text: page.t("contact.question_title"); color: "white"; font.pixelSize: 15; font.bold: true }
                Label { width: parent.width; text: page.t("contact.question_body"); color: AppTheme.secondaryText; font.pixelSize: 14; wrapMode: Text.Wrap }
            }
        }
    }

    FontLoader {
        id: iconFont
        source: "file:///usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
    }

    // Red messages of a link that could not be opened, for 3 seconds.
    AppSnackBar { id: snackBar; objectName: "contactSnackBar"; duration: 3000 }
}
