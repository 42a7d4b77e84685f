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

// What the home route takes to open on the tab the user was last on; nothing opens its first tab.
inline QVariant homeOnTab(std::optional<int> tab)
{
    return tab ? QVariant(QVariantMap{{QStringLiteral("initialTabIndex"), *tab}}) : QVariant();
}

}  // namespace zuvelo
