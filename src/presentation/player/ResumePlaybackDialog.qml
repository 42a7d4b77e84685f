import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Player
import Zuvelo.Theme
import Zuvelo.L10n

// Asks whether to resume an item at its saved position or to start over. show() answers false
// when no question is needed (under 5 % or over 95 % watched, or no known length); otherwise it
// opens the dialog, which emits answered(true) for Resume and answered(false) for Start Over.
// Focus starts on Resume, and Escape/Back keep the saved place as Resume does.
// The answer comes once the dialog has closed and given focus back: the player it opens then
// keeps the keys, where an answer sent while closing would lose them to the page beneath.
AppDialog {
    id: root
    property int position: 0        // whole seconds
    property int totalDuration: 0   // whole seconds
    property var pendingAnswer: null
    readonly property color accent: AppTheme.primary
    signal answered(bool resume)

    function show(positionSeconds, itemTitle, totalSeconds) {
        if (!ResumePlayback.needsDialog(positionSeconds, totalSeconds))
            return false
        position = positionSeconds
        title = itemTitle
        totalDuration = totalSeconds
        open()
        console.info("❓ Resume asked at", positionSeconds, "of", totalSeconds, "s")
        return true
    }

    function choose(resume) {
        if (pendingAnswer !== null)
            return
        pendingAnswer = resume
        close()
    }
    // After every handler of closed, the page's own focus restores included.
    function deliver() {
        const resume = pendingAnswer
        pendingAnswer = null
        if (resume !== null)
            answered(resume)
    }
    onClosed: Qt.callLater(deliver)

    buttons: [startOverButton, resumeButton]
    defaultButton: 1
    escapeButton: resumeButton
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 32 : 400)
    padding: 24
    background: Rectangle {
        color: AppTheme.cardColor
        radius: 16
    }
    header: null

    contentItem: ColumnLayout {
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            color: AppTheme.primaryTint
            Text {
                anchors.centerIn: parent
                text: "\u25B6"
                color: root.accent
                font.pixelSize: 28
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Localization.tr("resume.title", Localization.language)
            color: AppTheme.onSurface
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            color: AppTheme.secondaryText
            font.pixelSize: 14
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        Rectangle {
            Layout.fillWidth: true
            height: 6
            radius: 3
            color: AppTheme.progressTrack
            Rectangle {
                width: parent.width * ResumePlayback.progress(root.position, root.totalDuration)
                height: parent.height
                radius: 3
                color: root.accent
            }
        }
        RowLayout {
            Layout.fillWidth: true
            // Wraps in a narrow window, where the two lines side by side are wider than the dialog.
            Text {
                objectName: "lastWatched"
                Layout.fillWidth: true
                text: Localization.tr("resume.last_watched", Localization.language).arg(ResumePlayback.formatDuration(root.position))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
            Text {
                objectName: "watchedPercent"
                text: Localization.tr("resume.watched", Localization.language).arg(Math.round(ResumePlayback.progress(root.position, root.totalDuration) * 100))
                textFormat: Text.PlainText
                color: AppTheme.secondaryText
                font.pixelSize: 12
            }
        }
        // Two buttons of one width side by side; one under the other (Resume on top) when the
        // longer label does not fit in half the line. Laid out from the end of the line, so
        // Start Over stays on the left.
        GridLayout {
            readonly property bool stacked: width > 0
                && 2 * Math.max(startOverButton.implicitWidth, resumeButton.implicitWidth) + columnSpacing > width
            Layout.fillWidth: true
            columns: stacked ? 1 : 2
            layoutDirection: Qt.RightToLeft
            columnSpacing: 12
            rowSpacing: 8
            // The answer most viewers give, raised in the primary colour.
            AppButton {
                id: resumeButton
                variant: "filled"
                objectName: "resumeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "\u25B6 " + Localization.tr("resume.resume", Localization.language)
                onClicked: root.choose(true)
            }
            AppButton {
                id: startOverButton
                variant: "dialog"
                objectName: "startOverButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: Localization.tr("resume.start_over", Localization.language)
                onClicked: root.choose(false)
            }
        }
    }
}
