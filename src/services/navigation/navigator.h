#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace zuvelo {

// How screens and their controllers move between pages, by path (see Routes). The router
// implements it; tests record the calls.
class Navigator {
public:
    virtual ~Navigator() = default;
    virtual void go(const QString& location, const QVariant& extra = {}) = 0;       // replaces the stack
    virtual void push(const QString& location, const QVariant& extra = {}) = 0;     // on top
    virtual void replace(const QString& location, const QVariant& extra = {}) = 0;  // the top page only
    // The page that asked for a navigation still on its way is leaving: that navigation is
    // dropped, so it cannot take the place of the page beneath.
    virtual void cancelPending() {}
};

// The tab the user was last on: its index and route as the layout that saved them gives them.
struct SavedTab {
    int index = 0;
    QString route;
};

// What the home route takes to open on the tab the user was last on; nothing opens its first tab.
// The route goes along, so that the other layout opens the same tab (see homeTabIndex).
inline QVariant homeOnTab(const std::optional<SavedTab>& tab)
{
    if (!tab)
        return {};
    QVariantMap extra{{QStringLiteral("initialTabIndex"), tab->index}};
    if (!tab->route.isEmpty())
        extra.insert(QStringLiteral("initialTabRoute"), tab->route);
    return extra;
}

}  // namespace zuvelo
