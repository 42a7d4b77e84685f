import QtQuick
import QtQuick.Controls
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// The player's settings over the video: playback speed, quality (automatic only), audio track,
// subtitles and aspect ratio, each choice sent to the engine at once. It takes focus when it
// opens; Left, Right and Tab move from choice to choice, Up and Down from line to line, Return
// picks one, Escape closes the menu (and only the menu: the page's own Escape waits).
FocusScope {
    id: root
    objectName: "playerSettingsMenu"
    property alias controller: menu.controller
    readonly property alias menuState: menu
    signal close()

    PlayerSettingsMenuState { id: menu }

    function tr(key) { return Localization.tr(key, Localization.language) }

    // The keys start on the speed playing (on the first speed when none of them is), so that a
    // Return pressed as the menu opens changes nothing.
    Component.onCompleted: Qt.callLater(() => root.openingChoice().forceActiveFocus(Qt.TabFocusReason))
    function openingChoice() {
        return speedSection.choiceItems().find((choice) => choice.selected) || root.firstChoice
    }

    // Focus moves among the menu's own choices only, round from the last to the first.
    function move(from, forward) {
        let item = from
        for (let guard = 0; guard < 500; ++guard) {
            item = item.nextItemInFocusChain(forward)
            if (!item || item === from)
                return
            for (let p = item.parent; p; p = p.parent) {
                if (p === panel) {
                    item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    return
                }
            }
        }
    }
    // To the next or previous line of chips: within a section whose chips wrap, the chip of that
    // line nearest the one left; past a section's last (or first) line, the next (or previous)
    // section that offers a choice, on its selected one, else its first.
    function moveRow(from, down) {
        const rows = sections.children
        let row = -1
        for (let p = from; p && row < 0; p = p.parent)
            row = Array.prototype.indexOf.call(rows, p)
        const line = row >= 0 && rows[row].choiceItems ? rows[row].choiceItems().filter((c) => down ? c.y > from.y : c.y < from.y) : []
        if (line.length > 0) {
            const lineY = down ? Math.min(...line.map((c) => c.y)) : Math.max(...line.map((c) => c.y))
            const centre = (c) => c.x + c.width / 2
            const nearest = line.filter((c) => c.y === lineY)
                .reduce((best, c) => Math.abs(centre(c) - centre(from)) < Math.abs(centre(best) - centre(from)) ? c : best)
            nearest.forceActiveFocus(down ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            return
        }
        for (let r = row + (down ? 1 : -1); r >= 0 && r < rows.length; r += down ? 1 : -1) {
            const choices = rows[r].choiceItems ? rows[r].choiceItems() : []
            if (choices.length > 0) {
                const selected = choices.find((c) => c.selected)
                ;(selected || choices[0]).forceActiveFocus(down ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
    function isBack(event) { return event.key === Qt.Key_Escape || event.key === Qt.Key_Back }
    Keys.onShortcutOverride: (event) => event.accepted = isBack(event)
    Keys.onEscapePressed: root.close()
    Keys.onBackPressed: root.close()

    // The dimmed layer: a click outside the panel closes the menu.
    Rectangle {
        anchors.fill: parent
        color: AppTheme.modalVeil
        MouseArea { anchors.fill: parent; onClicked: root.close() }
    }

    component Choice: Rectangle {
        id: chip
        property string label
        property bool selected
        property bool enabledChoice: true
        property string tip
        signal picked()
        implicitWidth: Math.max(64, text.implicitWidth + 24)
        implicitHeight: 36
        radius: 8
        color: selected ? AppTheme.primary : AppTheme.cardColor
        border.color: AppTheme.divider
        border.width: 1
        activeFocusOnTab: true
        FocusRing { radius: chip.radius; shown: chip.activeFocus }
        Text {
            id: text
            anchors.centerIn: parent
            text: chip.label + (chip.enabledChoice ? "" : "  \u24D8")
            textFormat: Text.PlainText
            color: AppTheme.onVideo
            font.bold: chip.selected
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (chip.enabledChoice) chip.picked()
        }
        // Only for the pointer: over the keys' way it would hide the choices above.
        ToolTip.visible: tip !== "" && area.containsMouse
        ToolTip.text: tip
        // The window's Escape (leave the page) waits while the menu has the keys.
        Keys.onShortcutOverride: (event) => event.accepted = root.isBack(event)
        Keys.onReturnPressed: if (enabledChoice) picked()
        Keys.onEnterPressed: if (enabledChoice) picked()
        Keys.onSelectPressed: if (enabledChoice) picked()
        // Chips of a row run from the right in Arabic: Left and Right follow what is seen.
        Keys.onRightPressed: root.move(chip, !AppTheme.mirrored)
        Keys.onDownPressed: root.moveRow(chip, true)
        Keys.onTabPressed: root.move(chip, true)
        Keys.onLeftPressed: root.move(chip, AppTheme.mirrored)
        Keys.onUpPressed: root.moveRow(chip, false)
        Keys.onBacktabPressed: root.move(chip, false)
        // The body scrolls only as far as it takes to show the choice whole: up to it with its
        // section's title above it, down to it with the rest of its section when that fits.
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            const top = mapToItem(sections, 0, 0).y
            const section = parent.parent
            const sectionEnd = section.mapToItem(sections, 0, 0).y + section.height
            const end = (sectionEnd - (top - 40) <= body.height ? sectionEnd : top + height) + 16
            if (top - 40 < body.contentY)
                body.contentY = Math.max(0, top - 40)
            else if (end > body.contentY + body.height)
                body.contentY = Math.max(0, Math.min(end - body.height, body.contentHeight - body.height))
        }
    }

    component Section: Column {
        id: section
        property string title
        // A line under the choices, brighter while they have the keys (a tool tip would cover
        // the row above).
        property string note
        property bool showNote: false
        default property alias choices: flow.data
        function choiceItems() {
            // The arrows read the choices' lines from their places: place them now, not at the
            // next frame, or a key sent before it finds every choice on one line.
            flow.forceLayout()
            return Array.prototype.filter.call(flow.children, (c) => c.visible && c.activeFocusOnTab)
        }
        width: parent.width
        spacing: 8
        // At the section's leading edge, over its first choice: the right in Arabic.
        Text {
            objectName: "sectionTitle"
            anchors.left: parent.left
            textFormat: Text.PlainText
            text: section.title
            color: AppTheme.secondaryText
            font.bold: true
        }
        Flow { id: flow; width: parent.width; spacing: 8 }
        Text {
            objectName: "sectionNote"
            visible: section.note !== ""
            opacity: section.showNote ? 1 : 0.6
            width: parent.width
            wrapMode: Text.Wrap
            text: section.note
            color: AppTheme.secondaryText
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: panel
        objectName: "settingsPanel"
        anchors.centerIn: parent
        width: 320
        height: Math.min(500, parent.height - 24)
        radius: 16
        color: AppTheme.surface
        MouseArea { anchors.fill: parent }  // taps on the panel stay on it

        Row {
            id: head
            x: 16; y: 12
            width: parent.width - 32
            spacing: 8
            Text { text: "\u2699"; color: AppTheme.primary; font.pixelSize: 20 }
            Text {
                width: parent.width - 72
                text: Localization.tr("player.player_settings", Localization.language)
                color: AppTheme.onVideo
                font.bold: true
                font.pixelSize: 16
            }
            Text {
                objectName: "settingsCloseButton"
                text: "\u2715"
                color: AppTheme.onVideo
                font.pixelSize: 18
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.close() }
            }
        }
        Rectangle { id: rule; y: head.y + head.height + 10; width: parent.width; height: 1; color: AppTheme.divider }

        Flickable {
            id: body
            objectName: "settingsBody"
            anchors { top: rule.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            contentHeight: sections.height
            clip: true
            Column {
                id: sections
                width: body.width
                spacing: 16
                Section {
                    id: speedSection
                    objectName: "speedSection"
                    title: Localization.tr("player.playback_speed", Localization.language)
                    Repeater {
                        model: menu.playbackSpeeds
                        Choice {
                            id: speedChoice
                            required property var modelData
                            required property int index
                            objectName: "speed_" + modelData.label
                            label: modelData.label
                            selected: modelData.id === menu.currentSpeed
                            onPicked: menu.setPlaybackSpeed(modelData.id)
                            Component.onCompleted: if (index === 0) root.firstChoiceItem = speedChoice
                        }
                    }
                }
                Section {
                    objectName: "qualitySection"
                    title: Localization.tr("player.quality", Localization.language)
                    note: Localization.tr("player.quality_tooltip", Localization.language)
                    showNote: qualityChoice.activeFocus
                    Choice {
                        id: qualityChoice
                        objectName: "qualityChoice"
                        label: Localization.tr("player.quality_auto", Localization.language)
                        enabledChoice: false
                        tip: Localization.tr("player.quality_tooltip", Localization.language)
                    }
                }
                Section {
                    objectName: "audioSection"
                    title: Localization.tr("player.audio_track", Localization.language)
                    Choice {
                        visible: menu.audioTracks.length === 0
                        label: Localization.tr("player.audio_default", Localization.language)
                        enabledChoice: false
                    }
                    // The tracks and ratios are counted, not given as the lists themselves:
                    // every pick makes the lists anew, and a list as the model would make the
                    // chips anew too, taking the keys with the chip that had them.
                    Repeater {
                        model: menu.audioTracks.length
                        Choice {
                            required property int index
                            readonly property var modelData: menu.audioTracks[index] || ({})
                            objectName: "audio_" + modelData.id
                            label: modelData.label
                            selected: modelData.selected
                            onPicked: menu.selectAudioTrack(modelData.id)
                        }
                    }
                }
                Section {
                    objectName: "subtitleSection"
                    title: Localization.tr("player.subtitles", Localization.language)
                    Repeater {
                        model: menu.subtitleTracks.length
                        Choice {
                            required property int index
                            readonly property var modelData: menu.subtitleTracks[index] || ({})
                            objectName: "subtitle_" + modelData.id
                            label: modelData.id === 0 ? Localization.tr("player.subtitles_off", Localization.language) : modelData.label
                            selected: modelData.selected
                            onPicked: menu.selectSubtitleTrack(modelData.id)
                        }
                    }
                }
                Section {
                    objectName: "aspectSection"
                    title: Localization.tr("player.aspect_ratio", Localization.language)
                    Repeater {
                        model: menu.aspectRatios.length
                        Choice {
                            required property int index
                            readonly property var modelData: menu.aspectRatios[index] || ({})
                            objectName: "aspect_" + (modelData.id === "" ? "original" : modelData.id)
                            label: modelData.id === "" ? Localization.tr("player.aspect_original", Localization.language) : modelData.label
                            selected: modelData.selected
                            onPicked: menu.setAspectRatio(modelData.id)
                        }
                    }
                }
            }
        }
    }
    property Item firstChoiceItem: null
    readonly property Item firstChoice: firstChoiceItem ? firstChoiceItem : root
}
