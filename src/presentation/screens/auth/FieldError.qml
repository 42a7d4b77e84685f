import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme

// The message under a field that failed its rule; nothing when it passed.
Label {
    textFormat: Text.PlainText
    visible: text !== ""
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    color: AppTheme.error
    font: AppTheme.bodySmall
}
