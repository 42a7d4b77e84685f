import QtQuick
import QtQuick.Controls
import Zuvelo.Screens.Info

// The privacy policy: what the app keeps, where and why, in numbered sections. Open signed in
// or not. The arrows scroll the text; Escape leaves.
InfoPage {
    id: page
    objectName: "privacyPolicyScreen"
    title: t("info.privacy")
    textOnly: true

    Repeater {
        model: ["intro", "collect", "use", "security", "third_party", "rights", "retention", "children",
                "transfers", "changes", "contact"]
        InfoSectionCard {
            required property string modelData
            objectName: "privacySection_" + modelData
            title: page.t("privacy." + modelData + ".title")
            body: page.t("privacy." + modelData + ".body").replace(/%1/g, "@" + ContactUsController.handle)
                  + (modelData === "contact" ? "\n\n" + page.t("info.last_updated") : "")
        }
    }
    Item { width: 1; height: 24 }
}
