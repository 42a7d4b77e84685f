#pragma once

#include <QMetaType>
#include <QString>

namespace zuvelo {

// An entry of a category list: a group name with its item count. Equal by id.
struct Category {
    QString id;  // the group name lower-cased, blanks as "_"; "all" for the whole catalogue
    QString name;
    int channelCount = 0;

    friend bool operator==(const Category& a, const Category& b) { return a.id == b.id; }
};

}  // namespace zuvelo

Q_DECLARE_METATYPE(zuvelo::Category)
