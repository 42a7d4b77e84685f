import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme
import Zuvelo.L10n
import Zuvelo.Screens.Settings
import "focus_chain.js" as FocusChain

// Personalised recommendations: the service's state with its switch, the watch-history analysis,
// its insights (sample data until a real service stands behind them) and their removal. Tab or the
// arrows move between the controls, Return acts, Escape leaves.
FocusScope {
    id: screen
    objectName: "aiSettingsScreen"

    readonly property string lang: Localization.language
    function t(key) { return Localization.tr(key, lang) }
    readonly property var ai: AISettingsController
    readonly property bool analysisShown: ai.isAvailable && ai.isEnabled
    readonly property alias snackBar: snackBar

    function close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
        else
            closed()
    }
    signal closed()

    // Where the keys go when the focused control went away (the retry button once connected, the
    // clear button once cleared, the analysis button while it runs).
    function preferredControl() {
        if (analyzeButton.visible && analyzeButton.enabled)
            return analyzeButton
        if (aiSwitch.visible)
            return aiSwitch
        if (retryButton.visible)
            return retryButton
        return header.backButton
    }
    // True while the back button holds the keys only because nothing else could take them.
    property bool parkedOnBack: false
    function holdsFocusFallen(item) {
        // Focus that left a vanished control lands on the screen or one of its ancestors.
        for (let at = screen; at; at = at.parent) {
            if (at === item)
                return true
        }
        return !item
    }
    function keepFocus() {
        const current = Window.activeFocusItem
        const lost = holdsFocusFallen(current) || (current !== null && current !== header.backButton
                     && !FocusChain.focusables(screen).some(item => item.activeFocus) && isInside(current))
        const parked = parkedOnBack && header.backButton.activeFocus
        if (!lost && !parked)
            return
        focusPreferred()
    }
    // The analysis button gives up the keys while it is disabled; they come back to it when the
    // run ends, unless the user moved them on.
    property bool analyzeHadFocus: false
    function backToAnalyze() {
        if (analyzeHadFocus && (aiSwitch.activeFocus || !isInside(Window.activeFocusItem))
                && analyzeButton.visible && analyzeButton.enabled)
            analyzeButton.forceActiveFocus(Qt.TabFocusReason)
        analyzeHadFocus = false
    }
    function focusPreferred() {
        const next = preferredControl()
        next.forceActiveFocus(Qt.TabFocusReason)
        parkedOnBack = next === header.backButton
    }
    function isInside(item) {
        for (let at = item; at; at = at.parent) {
            if (at === screen)
                return true
        }
        return false
    }

    focus: true
    Component.onCompleted: Qt.callLater(focusPreferred)
    Connections {
        target: header.backButton
        function onActiveFocusChanged() {
            if (!header.backButton.activeFocus)
                screen.parkedOnBack = false
        }
    }
    Connections {
        target: screen.ai
        function onChanged() { Qt.callLater(screen.keepFocus) }
        function onAnalysisFinished() {
            screen.backToAnalyze()
            snackBar.show(Localization.tr("ai.analysis_complete", Localization.language), "success", 4000)
        }
        function onAnalysisFailed() {
            screen.backToAnalyze()
            snackBar.show(Localization.tr("ai.analysis_failed", Localization.language), "error", 4000)
        }
        function onCleared() { snackBar.show(Localization.tr("ai.cleared", Localization.language), "success", 4000) }
    }

    Keys.onPressed: (event) => {
        const key = AppTheme.readingKey(event.key)
        if (key === Qt.Key_Up || key === Qt.Key_Left) {
            FocusChain.move(screen, -1)
            event.accepted = true
        } else if (key === Qt.Key_Down || key === Qt.Key_Right) {
            FocusChain.move(screen, 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
            screen.close()
            event.accepted = true
        }
    }

    Rectangle { anchors.fill: parent; color: AppTheme.pageBackground }

    AppPageHeader {
        id: header
        title: screen.t("ai.title")
        backTip: screen.t("common.go_back")
        onBack: screen.close()
    }

    component Card: Rectangle {
        width: parent ? parent.width : 0
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.05)
    }
    // Titles and lines span the column and start at its leading edge: the right in Arabic.
    component SectionTitle: Label {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        color: "white"
        font.bold: true
        font.pixelSize: 18
    }

    Flickable {
        id: flick
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: Math.max(24, (flick.width - 720) / 2)
            y: 16
            width: Math.min(flick.width - 48, 720)
            spacing: 16

            // 1. What the feature is.
            Card {
                height: headerContent.implicitHeight + 32
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                Column {
                    id: headerContent
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 12
                    Row {
                        objectName: "headerRow"
                        anchors.left: parent.left
                        spacing: 14
                        SettingsIcon { name: "brain"; color: AppTheme.primary; font.pixelSize: 36 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Label { objectName: "headerTitle"; anchors.left: parent.left; text: screen.t("ai.header_title"); color: "white"; font.bold: true; font.pixelSize: 17 }
                            Label { objectName: "headerSubtitle"; anchors.left: parent.left; text: screen.t("ai.header_subtitle"); color: AppTheme.secondaryText }
                        }
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: screen.t("ai.header_text")
                        color: AppTheme.secondaryText
                    }
                }
            }

            // 2. The service's state, the switch once it is ready, a retry while it is not.
            Card {
                height: statusContent.implicitHeight + 32
                Column {
                    id: statusContent
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 8
                    Item {
                        width: parent.width
                        height: Math.max(44, statusText.implicitHeight)
                        Rectangle {
                            id: statusDot
                            objectName: "statusDot"
                            // Anchored, not placed: in Arabic the dot starts the row at the right and
                            // the text, anchored to it, stays inside the card.
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12; height: 12; radius: 6
                            color: screen.ai.isFetchingConfig ? "#FF9800" : screen.ai.isAvailable ? "#4CAF50" : AppTheme.error
                        }
                        Label {
                            id: statusText
                            objectName: "statusText"
                            anchors.left: statusDot.right
                            anchors.leftMargin: 12
                            anchors.right: aiSwitch.visible ? aiSwitch.left : parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.Wrap
                            text: screen.t(screen.ai.isFetchingConfig ? "ai.connecting"
                                           : screen.ai.isAvailable ? "ai.ready" : "ai.unavailable")
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 16
                        }
                        Basic.Switch {
                            id: aiSwitch
                            objectName: "aiSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: screen.ai.isAvailable
                            activeFocusOnTab: true
                            Accessible.name: screen.t("ai.title")
                            checked: screen.ai.isEnabled
                            indicator: Rectangle {
                                implicitWidth: 48
                                implicitHeight: 26
                                x: aiSwitch.mirrored ? aiSwitch.width - width - aiSwitch.rightPadding : aiSwitch.leftPadding
                                y: (aiSwitch.height - height) / 2
                                radius: height / 2
                                color: aiSwitch.checked ? AppTheme.primary : Qt.rgba(1, 1, 1, 0.2)
                                // On is towards the end of the reading direction: the knob goes left in Arabic.
                                Rectangle {
                                    objectName: "switchKnob"
                                    x: aiSwitch.checked !== aiSwitch.mirrored ? parent.width - width - 3 : 3
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20; height: 20; radius: 10
                                    color: "white"
                                }
                            }
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => screen.ai.isEnabled)
                                screen.ai.setEnabled(wanted)
                            }
                            Keys.onPressed: (event) => {
                                if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                                            || event.key === Qt.Key_Select)) {
                                    toggle()
                                    toggled()
                                    event.accepted = true
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: -4
                                radius: height / 2
                                color: "transparent"
                                FocusRing { radius: parent.radius; shown: aiSwitch.activeFocus }
                            }
                        }
                    }
                    AppButton {
                        id: retryButton
                        variant: "text"
                        objectName: "retryButton"
                        visible: !screen.ai.isAvailable && !screen.ai.isFetchingConfig
                        activeFocusOnTab: true
                        text: screen.t("ai.retry")
                        onClicked: screen.ai.retryConnection()
                        contentItem: Row {
                            spacing: 8
                            SettingsIcon { name: "refresh"; color: AppTheme.primary; font.pixelSize: 20 }
                            Label { textFormat: Text.PlainText; text: retryButton.text; color: AppTheme.primary; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                }
            }

            // 3. The analysis, while the service is ready and switched on.
            SectionTitle { objectName: "analysisTitle"; visible: screen.analysisShown; text: screen.t("ai.analysis") }
            Card {
                objectName: "analysisCard"
                visible: screen.analysisShown
                height: analysisContent.implicitHeight + 32
                Column {
                    id: analysisContent
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 12
                    Row {
                        objectName: "historyRow"
                        anchors.left: parent.left
                        spacing: 10
                        SettingsIcon { name: "sparkle"; color: AppTheme.primary; font.pixelSize: 22 }
                        Label {
                            objectName: "historyText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: screen.ai.watchHistoryCount > 0
                                  ? screen.t("ai.history_count").replace("%1", screen.ai.watchHistoryCount)
                                  : screen.t("ai.no_history")
                            textFormat: Text.PlainText
                            color: "white"
                        }
                    }
                    AppButton {
                        id: analyzeButton
                        objectName: "analyzeButton"
                        width: parent.width
                        activeFocusOnTab: true
                        enabled: !screen.ai.isAnalyzing && screen.ai.watchHistoryCount > 0
                        text: screen.t(screen.ai.isAnalyzing ? "ai.analyzing" : "ai.analyze")
                        onClicked: {
                            screen.analyzeHadFocus = activeFocus
                            screen.ai.runAnalysis()
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 10
                                Basic.BusyIndicator {
                                    objectName: "analyzeSpinner"
                                    visible: screen.ai.isAnalyzing
                                    running: visible
                                    width: 22; height: 22
                                    palette.dark: "white"
                                }
                                SettingsIcon { visible: !screen.ai.isAnalyzing; name: "brain"; color: "white"; font.pixelSize: 20 }
                                Label { textFormat: Text.PlainText; text: analyzeButton.text; color: "white"; font: AppTheme.labelLarge; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                    }
                    Label {
                        objectName: "historyHint"
                        visible: screen.ai.watchHistoryCount === 0
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        text: screen.t("ai.history_hint")
                        color: AppTheme.secondaryText
                        // Arabic is not set in italics, and the slanted faces of the common fonts
                        // have none of its letters: they would show as empty boxes.
                        font.italic: !AppTheme.mirrored
                    }
                }
            }

            // 4. The insights, labelled as the sample data they are.
            SectionTitle { visible: screen.ai.hasInsights; text: screen.t("ai.insights") }
            Label {
                objectName: "sampleNote"
                visible: screen.ai.hasInsights
                width: parent.width
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                text: screen.t("ai.sample_data")
                color: "#FFB74D"
                font: AppTheme.bodySmall
            }
            Repeater {
                id: insightCards
                objectName: "insightCards"
                model: screen.ai.hasInsights ? screen.ai.insightCards : []
                Card {
                    required property var modelData
                    objectName: "insight_" + modelData.key
                    readonly property string value: modelData.missing ? screen.t("ai.not_available") : modelData.value
                    height: insightRow.implicitHeight + 28
                    Row {
                        id: insightRow
                        x: 16; y: 14
                        width: parent.width - 32
                        spacing: 14
                        SettingsIcon { name: modelData.icon; color: AppTheme.primary }
                        Column {
                            width: parent.width - 40
                            Label { textFormat: Text.PlainText; objectName: "insightTitle"; anchors.left: parent.left; text: screen.t(modelData.key); color: "white"; font.bold: true }
                            Label {
                                objectName: "insightValue"
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                text: value
                                textFormat: Text.PlainText
                                color: AppTheme.secondaryText
                            }
                        }
                    }
                }
            }

            // 5. An error the provider holds.
            Card {
                objectName: "errorCard"
                visible: screen.ai.hasError
                height: errorRow.implicitHeight + 28
                color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.15)
                Row {
                    id: errorRow
                    x: 16; y: 14
                    width: parent.width - 32
                    spacing: 14
                    SettingsIcon { name: "error"; color: AppTheme.error }
                    Column {
                        width: parent.width - 40
                        Label { anchors.left: parent.left; text: screen.t("ai.connection_error"); color: AppTheme.error; font.bold: true }
                        Label { textFormat: Text.PlainText; objectName: "errorText"; width: parent.width; horizontalAlignment: Text.AlignLeft; wrapMode: Text.Wrap; text: screen.ai.errorText; color: "white" }
                    }
                }
            }

            // 6. Clearing the results; nothing is lost that another analysis cannot bring back.
            AppButton {
                id: clearButton
                variant: "outline"
                outlineColor: AppTheme.error
                objectName: "clearButton"
                visible: screen.ai.canClear
                width: parent.width
                height: 48
                activeFocusOnTab: true
                text: screen.t("ai.clear")
                onClicked: screen.ai.clearData()
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        SettingsIcon { name: "delete"; color: AppTheme.error; font.pixelSize: 20 }
                        Label { textFormat: Text.PlainText; text: clearButton.text; color: AppTheme.error; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
    }

    AppSnackBar { id: snackBar; objectName: "settingsSnackBar" }
}
