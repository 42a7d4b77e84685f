import QtQuick
import QtTest
import Zuvelo.Theme

Item {
    width: 400; height: 300

    AppTextField { id: first; y: 0; width: 300 }
    AppTextField { id: second; y: 80; width: 300 }

    TestCase {
        name: "AppTextField"
        when: windowShown

        function borderOf(field) {
            return findChild(field, "fieldBackground").border
        }

        function test_borderFollowsFocusAndError() {
            second.forceActiveFocus()
            compare(borderOf(first).width, 0, "idle: no border")
            compare(borderOf(second).width, 2, "focused: 2-wide primary border")
            compare(borderOf(second).color, AppTheme.primary)
            first.hasError = true
            compare(borderOf(first).width, 1, "error: 1-wide error border")
            compare(borderOf(first).color, AppTheme.error)
            first.hasError = false
        }
    }

    TestCase {
        name: "AppTheme"
        function test_palette() {
            compare(AppTheme.primary, "#00829b")
            compare(AppTheme.pageBackground, "#0f1419")
            compare(AppTheme.bodySmall.pixelSize, 12)
            compare(AppTheme.labelLarge.weight, Font.DemiBold)
        }
    }
}
