import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// The filled text input of the theme: no border at rest, the primary border when focused and
// the error border when `hasError` is set, with a focus ring around it while focused. An `icon`
// stays at the start of the field, beside the text and the caret rather than under them;
// `trailingSpace` keeps room at the end for a control placed there (a password's eye).
Basic.TextField {
    id: field
    property bool hasError: false
    property string icon
    property real trailingSpace: 0
    readonly property real leadingSpace: icon.length > 0 ? 48 : 16

    font: AppTheme.bodyLarge
    color: AppTheme.onSurface
    placeholderTextColor: AppTheme.hintText
    selectionColor: AppTheme.primary
    // Padding does not mirror by itself: the start is on the right in Arabic.
    leftPadding: LayoutMirroring.enabled ? 16 + trailingSpace : leadingSpace
    rightPadding: LayoutMirroring.enabled ? leadingSpace : 16 + trailingSpace
    topPadding: 14; bottomPadding: 14

    background: Rectangle {
        objectName: "fieldBackground"
        radius: AppTheme.inputRadius
        color: AppTheme.inputFill
        border.width: field.hasError ? AppTheme.errorBorderWidth
                                     : field.activeFocus ? AppTheme.focusedBorderWidth : 0
        border.color: field.hasError ? AppTheme.error : AppTheme.primary

        // The red border takes the place of the focus border, so a field in error that has the
        // keys gets the focus ring around it: the error and the focus both stay in sight.
        Rectangle {
            objectName: "errorFocusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: AppTheme.focusedBorderWidth
            border.color: AppTheme.primary
            visible: field.hasError && field.activeFocus
        }
    }

    Text {
        objectName: "fieldIcon"
        visible: field.icon.length > 0
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: field.icon
        color: field.activeFocus ? AppTheme.primary : AppTheme.hintText
        font.pixelSize: 18
    }
}
