import QtQuick
import QtQuick.Controls
import Zuvelo.Screens.Info

// The terms of service in numbered sections. Open signed in or not. The arrows scroll the text;
// Escape leaves.
InfoPage {
    id: page
    objectName: "termsOfServiceScreen"
    title: t("info.terms")
    textOnly: true

    Repeater {
        model: ["agreement", "license", "accounts", "content", "conduct", "availability", "termination",
                "disclaimer", "liability", "changes", "law", "contact"]
        InfoSectionCard {
            required property string modelData
            objectName: "termsSection_" + modelData
            title: page.t("terms." + modelData + ".title")
            body: page.t("terms." + modelData + ".body").replace(/%1/g, "@" + ContactUsController.handle)
                  + (modelData === "contact" ? "\n\n" + page.t("info.last_updated") : "")
        }
    }
    Item { width: 1; height: 24 }
}
