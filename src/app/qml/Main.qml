import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Widgets
import Zuvelo.Screens.TV
import Zuvelo.Screens.Pairing
import Zuvelo.L10n

// The application window: the router's pages in one stack, a snack bar for router notices.
ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 720
    title: "Zuvelo IPTV"
    color: AppTheme.pageBackground

    Material.theme: Material.Dark
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.secondary
    Material.background: AppTheme.pageBackground
    font.family: AppTheme.fontFamily
    // Arabic reads from the right: the whole window mirrors, its pages and popups alike.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
    }

    // A screen name with no page gets the error page, which names it.
    function pageProperties(screen, properties) {
        return ScreenRegistry.isRegistered(screen)
                ? properties : { "message": Localization.tr("common.page_not_found", Localization.language) + screen }
    }

    Connections {
        target: AppRouter
        function onPageReady(screen, properties, mode) {
            const url = ScreenRegistry.urlFor(screen)
            const props = window.pageProperties(screen, properties)
            if (mode === AppRouter.ReplaceStack)
                stack.replace(null, url, props)
            else if (mode === AppRouter.ReplaceTop && stack.depth > 0)
                stack.replace(url, props)
            else
                stack.push(url, props)
        }
        function onNotice(message) { window.showSnack(message, false) }
    }

    ConnectivityIndicator { }

    // Opened by either shell on the menu key or F1, above whatever page is shown.
    QuickAccessOverlay { id: quickAccess }
    Connections {
        target: TVServices
        function onQuickAccessRequested() { if (!quickAccess.visible) quickAccess.open() }
        // A detail page of the TV tabs, above the current page.
        function onPageRequested(screen, properties) {
            stack.push(ScreenRegistry.urlFor(screen), window.pageProperties(screen, properties))
        }
    }

    SnackBar { id: snackBar }
    // For a page that closes as it reports (its own notice would close with it); 4 s unless
    // the page says otherwise.
    function showSnack(message, success, durationMs) {
        snackBar.duration = durationMs > 0 ? durationMs : 4000
        snackBar.show(message, success)
    }

    UpdateRequiredDialog {
        id: updateDialog
        onOpenFailed: (message) => snackBar.show(message, false)
    }
    // The start's notice (a damaged store was reset) stays longer; a click dismisses it.
    SnackBar {
        id: startNoticeBar
        duration: 15000
        MouseArea { anchors.fill: parent; onClicked: startNoticeBar.visible = false }
    }
    Connections {
        target: MyApp
        function onUpdateAvailable(result) { updateDialog.show(result) }
        function onNoticeReady(message) { startNoticeBar.show(message, false) }
        function onActivationRequested() { window.show(); window.raise(); window.requestActivate() }
        // A pairing link: nothing is handed over before the user says yes.
        function onTvPairRequested(code) { pairDialog.show(code) }
    }

    TVPairConfirmationDialog {
        id: pairDialog
        onPaired: pairedBar.show(Localization.tr("pairing.paired_snack", Localization.language), true)
    }
    SnackBar { id: pairedBar; duration: 3000 }
    // The side drawer's sign-out ends on another page: its outcome shows here.
    SnackBar { id: drawerBar }
    Connections {
        target: AppDrawerController
        function onMessage(key, success, durationMs) {
            drawerBar.duration = durationMs
            drawerBar.show(Localization.tr(key, Localization.language), success)
        }
    }
    // The TV was signed in: the card stays over the pages while the pairing page gives way to
    // the home.
    Component { id: successCard; AnimatedSuccessNotification { } }
    Connections {
        target: TVPairingController
        function onPairingSucceeded(title, message, durationMs) {
            successCard.createObject(window.contentItem, { title: title, message: message, duration: durationMs })
        }
    }

    // Escape is "back" on the desktop, as the remote's back key is on a TV.
    Shortcut {
        sequence: "Esc"
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }

    Component.onCompleted: MyApp.showFirstPage()
}
