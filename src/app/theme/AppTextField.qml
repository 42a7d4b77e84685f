import QtQuick
import QtQuick.Controls.Basic as Basic
import Zuvelo.Theme

// The filled text input of the theme: no border at rest, the primary border when focused and
// the error border when `hasError` is set.
Basic.TextField {
    id: field
    property bool hasError: false

    font: AppTheme.bodyLarge
    color: AppTheme.onSurface
    placeholderTextColor: AppTheme.hintText
    selectionColor: AppTheme.primary
    leftPadding: 16; rightPadding: 16; topPadding: 14; bottomPadding: 14

    background: Rectangle {
        objectName: "fieldBackground"
        radius: AppTheme.inputRadius
        color: AppTheme.inputFill
        border.width: field.hasError ? AppTheme.errorBorderWidth
                                     : field.activeFocus ? AppTheme.focusedBorderWidth : 0
        border.color: field.hasError ? AppTheme.error : AppTheme.primary
    }
}
