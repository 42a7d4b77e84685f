import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.Screens.TV
import Zuvelo.L10n
import "view_reveal.js" as ViewReveal

// The TV search: an on-screen keyboard driven by the arrows and Select at the left, the best
// matches of the whole catalogue as a three-column poster grid at the right. Held arrows repeat.
// The query box also takes what is typed on the computer's own keyboard (its input method
// included): both keyboards edit the one query. The on-screen keys keep their QWERTY order from
// left to right in every language.
FocusScope {
    id: screen
    objectName: "searchScreen"

    property bool shouldHaveFocus: false
    signal returnToSidebar()

    readonly property var rows: [
        ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"],
        ["Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"],
        ["A", "S", "D", "F", "G", "H", "J", "K", "L", "⌫"],
        ["Z", "X", "C", "V", "B", "N", "M", "␣", "❌"]
    ]
    readonly property int resultColumns: 3
    // The keys run left to right also where the screen is mirrored, that is against the reading
    // order the directions follow: towards the sidebar is then towards a row's last key.
    readonly property bool keysReversed: Qt.application.layoutDirection === Qt.RightToLeft
    readonly property int firstKeyColumn: keysReversed ? rows[0].length - 1 : 0
    property int keyRow: 0
    // The cursor starts on the first row's key next to the sidebar: "1", or "0" when mirrored.
    property int keyColumn: firstKeyColumn
    property bool inResults: false
    property int selectedResult: 0

    readonly property alias controller: ctl
    readonly property bool hasFocus: body.activeFocus
    readonly property int resultCount: ctl.results.count
    readonly property alias resultGrid: resultGrid

    SearchScreenController { id: ctl }

    function requestFocus() {
        Qt.callLater(() => { if (screen.shouldHaveFocus) body.forceActiveFocus() })
    }

    Component.onCompleted: if (shouldHaveFocus) requestFocus()
    onShouldHaveFocusChanged: {
        if (!shouldHaveFocus)
            return
        keyRow = 0
        keyColumn = firstKeyColumn
        inResults = false
        selectedResult = 0
        requestFocus()
    }
    onResultCountChanged: if (selectedResult >= resultCount) selectedResult = Math.max(resultCount - 1, 0)

    // The result's row 50 px below the grid's top, as far as the content goes. Rows are as tall
    // as the window's width makes the cards, so the row's own height places it. A scroll still
    // on its way (keys faster than it, as a held arrow) ends at once: the view never falls
    // behind the selection by more than the one row it moves to.
    function scrollToResult(index) {
        if (resultScroll.running) {
            resultScroll.stop()
            resultGrid.contentY = resultScroll.to
        }
        const last = resultGrid.contentHeight + resultGrid.bottomMargin - resultGrid.height
        resultScroll.to = Math.max(-resultGrid.topMargin,
                                   Math.min(Math.floor(index / resultColumns) * resultGrid.cellHeight - 50, last))
        resultScroll.start()
    }

    function lastKeyOf(row) { return rows[row].length - 1 }

    function handleUp() {
        if (!inResults) {
            if (keyRow > 0) {
                keyRow -= 1
                keyColumn = Math.min(keyColumn, lastKeyOf(keyRow))
            }
        } else if (selectedResult > resultColumns - 1) {
            selectedResult -= resultColumns
            scrollToResult(selectedResult)
        }
    }

    function handleDown() {
        if (!inResults) {
            if (keyRow < rows.length - 1) {
                keyRow += 1
                keyColumn = Math.min(keyColumn, lastKeyOf(keyRow))
            }
        } else if (selectedResult < resultCount - resultColumns) {
            selectedResult += resultColumns
            scrollToResult(selectedResult)
        }
    }


    // Towards the sidebar (in reading order).
    function handleLeft() {
        if (!inResults) {
            if (keyColumn !== (keysReversed ? lastKeyOf(keyRow) : 0)) {
                keyColumn += keysReversed ? 1 : -1
            } else {
                keyRow = 0
                keyColumn = firstKeyColumn
                returnToSidebar()
            }
        } else if (selectedResult % resultColumns === 0) {
            inResults = false
        } else {
            selectedResult -= 1
        }
    }

    // Towards the results (in reading order).
    function handleRight() {
        if (!inResults) {
            if (keyColumn !== (keysReversed ? 0 : lastKeyOf(keyRow))) {
                keyColumn += keysReversed ? -1 : 1
            } else if (resultCount > 0) {
                inResults = true
                selectedResult = 0
            }
        } else if (selectedResult % resultColumns < resultColumns - 1 && selectedResult < resultCount - 1) {
            selectedResult += 1
        }
    }

    function handleSelect() {
        if (!inResults)
            ctl.pressKey(rows[keyRow][keyColumn])
        else if (selectedResult < resultCount)
            ctl.openResult(selectedResult)
    }

    // The screen's keys, repeats included; returns whether the key was used.
    function handleKey(event) {
        const key = event.key
        if (key === Qt.Key_Escape || key === Qt.Key_Back) {
            if (event.isAutoRepeat)
                return true
            returnToSidebar()
            return true
        }
        // The wheel or a drag may have taken the chosen result out of sight (the scroll that
        // follows the keys has it on its way back): the first key brings it back rather than act
        // on a result the user cannot see.
        if (inResults && !event.isAutoRepeat && resultCount > 0 && !resultScroll.running
                && (TVFocus.toDirection(key) !== TVFocus.None || TVFocus.isSelect(key))
                && !ViewReveal.shows(resultGrid, Math.min(selectedResult, resultCount - 1), 10)) {
            scrollToResult(Math.min(selectedResult, resultCount - 1))
            return true
        }
        switch (TVFocus.toDirection(key)) {
        case TVFocus.Up: handleUp(); return true
        case TVFocus.Down: handleDown(); return true
        case TVFocus.Left: handleLeft(); return true
        case TVFocus.Right: handleRight(); return true
        }
        if (TVFocus.isSelect(key)) {
            handleSelect()
            return true
        }
        return false
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#1C2533" }
            GradientStop { position: 1; color: "#07090C" }
        }
    }

    // Holds the keys in its query field.
    FocusScope {
        id: body
        objectName: "searchBody"
        anchors.fill: parent
        focus: true

        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => { body.forceActiveFocus(); mouse.accepted = false }
        }

        Column {
            id: keyboardSection
            objectName: "searchKeyboard"
            anchors.left: parent.left
            width: 480
            height: parent.height
            padding: 28
            spacing: 24

            Item {
                width: parent.width - 56
                height: 36
                Row {
                    objectName: "searchTitle"
                    // Anchored, so that it mirrors: in Arabic the title starts at the right and
                    // the badge at the other end leaves it readable.
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text { text: "⌕"; font.pixelSize: 26; color: screen.hasFocus ? "white" : Qt.rgba(1, 1, 1, 0.5) }
                    Text {
                        text: Localization.tr("search.title", Localization.language)
                        font.pixelSize: 26
                        font.bold: true
                        color: screen.hasFocus ? "white" : Qt.rgba(1, 1, 1, 0.5)
                    }
                }
                Rectangle {
                    objectName: "activateBadge"
                    visible: !screen.hasFocus
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 16
                    height: 24
                    radius: 6
                    color: Qt.rgba(1, 0.6, 0, 0.15)
                    Text { id: badgeText; objectName: "activateText"; anchors.centerIn: parent; text: Localization.tr("search.activate", Localization.language); color: "#FF9800"; font.pixelSize: 12 }
                }
            }

            Rectangle {
                width: parent.width - 56
                height: 52
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.08)
                // The theme's text field look while the keyboard types into it.
                border.width: screen.hasFocus ? AppTheme.focusedBorderWidth : 1
                border.color: screen.hasFocus ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.15)
                Text {
                    id: queryIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "⌕"
                    color: "white"
                    font.pixelSize: 20
                }
                Text {
                    objectName: "queryHint"
                    anchors.fill: queryInput
                    verticalAlignment: Text.AlignVCenter
                    visible: ctl.query.length === 0
                    text: Localization.tr("search.hint", Localization.language)
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.pixelSize: 18
                    elide: Text.ElideRight
                }
                // Typing goes here; the arrows, Select and Back stay the screen's.
                TextInput {
                    id: queryInput
                    objectName: "queryText"
                    anchors.left: queryIcon.right
                    anchors.leftMargin: 10
                    anchors.right: queryBusy.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    clip: true
                    text: ctl.query
                    color: "white"
                    selectionColor: AppTheme.primary
                    font.pixelSize: 18
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: ctl.query = text
                    Keys.onPressed: (event) => { event.accepted = screen.handleKey(event) }
                }
                BusyIndicator {
                    id: queryBusy
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28; height: 28
                    Material.accent: AppTheme.primary
                    running: ctl.searching
                    visible: ctl.searching
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Repeater {
                    model: screen.rows
                    Row {
                        id: keyRowItem
                        required property int index
                        required property var modelData
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 6
                        Repeater {
                            model: keyRowItem.modelData
                            Rectangle {
                                id: keyCap
                                required property int index
                                required property string modelData
                                readonly property bool highlighted: screen.hasFocus && !screen.inResults
                                                                    && screen.keyRow === keyRowItem.index && screen.keyColumn === index
                                objectName: "key_" + modelData
                                width: 40; height: 40
                                radius: 8
                                color: highlighted ? "white" : Qt.rgba(1, 1, 1, 0.15)
                                border.width: highlighted ? 0 : 1
                                border.color: Qt.rgba(1, 1, 1, 0.1)
                                Behavior on color { ColorAnimation { duration: 150 } }
                                FocusRing { radius: keyCap.radius; shown: keyCap.highlighted }
                                Text {
                                    anchors.centerIn: parent
                                    text: keyCap.modelData
                                    textFormat: Text.PlainText
                                    color: keyCap.modelData === "❌" ? "red" : keyCap.highlighted ? "black" : "white"
                                    font.pixelSize: 16
                                    font.bold: keyCap.highlighted
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        body.forceActiveFocus()
                                        ctl.pressKey(keyCap.modelData)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "keysHint"
                width: parent.width - 56
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.hasFocus ? Localization.tr("search.keys_focused", Localization.language)
                                      : Localization.tr("search.keys_unfocused", Localization.language)
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 13
            }
        }

        Rectangle {
            id: keyboardEdge
            anchors.left: keyboardSection.right
            width: 1
            height: parent.height
            color: Qt.rgba(1, 1, 1, 0.1)
        }

        Item {
            id: resultsSection
            anchors.left: keyboardEdge.right
            anchors.right: parent.right
            height: parent.height

            Row {
                id: resultsTitle
                anchors.left: parent.left
                anchors.leftMargin: 24
                y: 28
                spacing: 10
                Text {
                    text: Localization.tr("search.results", Localization.language)
                    color: "white"
                    font.pixelSize: 24
                    font.bold: true
                }
                Rectangle {
                    objectName: "resultCountBadge"
                    visible: screen.resultCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 14
                    height: 22
                    radius: 11
                    color: "red"
                    Text { textFormat: Text.PlainText; id: countText; anchors.centerIn: parent; text: screen.resultCount; color: "white"; font.pixelSize: 12; font.bold: true }
                }
            }

            Column {
                objectName: "searchPlaceholder"
                anchors.centerIn: parent
                spacing: 12
                visible: ctl.query.length === 0 || (!ctl.searching && screen.resultCount === 0)
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ctl.query.length === 0 ? "⌕" : "∅"
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.2)
                    font.pixelSize: 80
                }
                Text {
                    objectName: "searchPlaceholderText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ctl.query.length === 0 ? Localization.tr("search.start", Localization.language)
                                                 : Localization.tr("search.no_results", Localization.language)
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 18
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                Material.accent: AppTheme.primary
                running: ctl.searching && ctl.query.length > 0
                visible: running
            }

            GridView {
                id: resultGrid
                objectName: "resultGrid"
                anchors.top: resultsTitle.bottom
                anchors.topMargin: 16
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                // Margins inside the clip leave room for the selected card's grown ring.
                leftMargin: 24
                rightMargin: 24
                topMargin: 16
                bottomMargin: 24
                clip: true
                visible: ctl.query.length > 0 && !ctl.searching && screen.resultCount > 0
                model: ctl.results
                interactive: true
                keyNavigationEnabled: false
                boundsBehavior: Flickable.StopAtBounds
                cellWidth: (width - leftMargin - rightMargin) / screen.resultColumns
                cellHeight: (cellWidth - 10) / 0.7 + 10

                NumberAnimation {
                    id: resultScroll
                    target: resultGrid
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.OutQuad
                }

                delegate: Item {
                    id: result
                    required property int index
                    required property string name
                    required property string image
                    readonly property bool highlighted: screen.hasFocus && screen.inResults && screen.selectedResult === index
                    readonly property bool canLoad: /^https?:\/\/[^\s/]+/i.test(image)
                    width: resultGrid.cellWidth
                    height: resultGrid.cellHeight
                    z: highlighted ? 1 : 0

                    Rectangle {
                        id: resultCard
                        objectName: "resultCard"
                        anchors.fill: parent
                        anchors.rightMargin: 10
                        anchors.bottomMargin: 10
                        radius: 10
                        color: "#121212"
                        clip: true
                        scale: result.highlighted ? 1.05 : 1.0
                        Behavior on scale { NumberAnimation { duration: 150 } }

                        Image {
                            id: resultImage
                            anchors.fill: parent
                            source: result.canLoad ? result.image : ""
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: "#2A2A2A"
                            visible: resultImage.status === Image.Loading
                            BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: parent.visible }
                        }
                        Column {
                            objectName: "resultPlaceholder"
                            anchors.centerIn: parent
                            visible: !result.canLoad || resultImage.status === Image.Error
                            spacing: 6
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "🎬"; font.pixelSize: 32; opacity: 0.6 }
                            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: result.name.substring(0, 8); color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 12 }
                        }
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0.6; color: "transparent" }
                                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
                            }
                        }
                        Text {
                            objectName: "resultName"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 8
                            text: result.name
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            anchors.centerIn: parent
                            visible: result.highlighted
                            text: "▶"
                            color: "white"
                            font.pixelSize: 36
                        }
                        FocusRing { radius: 10; shown: result.highlighted }
                    }
                    MouseArea {
                        anchors.fill: resultCard
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            body.forceActiveFocus()
                            ctl.openResult(result.index)
                        }
                    }
                }
            }
        }
    }
}
