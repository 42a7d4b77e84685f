import QtQuick
import QtQuick.Controls
import Zuvelo.Theme
import Zuvelo.Widgets
import Zuvelo.Screens.Splash
import Zuvelo.L10n

// The first page: the brand, pulsing dots and a rotating line while the controller decides where
// the app really starts.
Page {
    id: page
    objectName: "splashScreen"
    background: Rectangle { color: "#0F1419" }

    property real fade: 0
    NumberAnimation on fade { from: 0; to: 1; duration: 600; easing.type: Easing.OutCubic }
    property int visit: 0
    Component.onCompleted: visit = SplashController.start()
    Component.onDestruction: SplashController.close(visit)

    LanguageSelector {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 40
        anchors.rightMargin: 20
        opacity: page.fade
    }

    Column {
        anchors.centerIn: parent
        opacity: page.fade

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/logo/app_icon.png"
            width: 100; height: 100
            sourceSize: Qt.size(100, 100)
        }
        Item { width: 1; height: 24 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "ZUVELO"
            color: "white"
            font.family: AppTheme.fontFamily
            font.pixelSize: 56
            font.bold: true
            font.letterSpacing: 2
        }
        Item { width: 1; height: 20 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Localization.tr("tagline", Localization.language)
            color: "#B0B8C1"
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.letterSpacing: 0.5
        }
        Item { width: 1; height: 60 }
        PulsingDots {
            anchors.horizontalCenter: parent.horizontalCenter
            count: 3; diameter: 8; color: "#00829B"
        }
        Item { width: 1; height: 20 }
        Item {
            id: textSlot
            anchors.horizontalCenter: parent.horizontalCenter
            width: page.width
            height: 20
            clip: false
            Text {
                id: loadingText
                objectName: "loadingText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: "#B0B8C1"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                text: Localization.tr(SplashController.loadingKey, Localization.language)
                textFormat: Text.PlainText
                // The new line fades in while sliding up from below its place.
                onTextChanged: entering.restart()
                ParallelAnimation {
                    id: entering
                    NumberAnimation { target: loadingText; property: "opacity"; from: 0; to: 1; duration: 1200 }
                    NumberAnimation {
                        target: loadingText; property: "y"
                        from: loadingText.height * 0.3; to: 0; duration: 1200
                        easing.type: Easing.OutCubic
                    }
                }
            }
        }
    }
}
