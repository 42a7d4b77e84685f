#pragma once

#include <QUtf8StringView>

#include <string>

namespace zuvelo {

// Appends the lower case of a UTF-8 text, as QString::toLower gives it, in UTF-8. Text that is
// all ASCII (nearly every name) is lowered byte by byte without making a QString. Searches
// compare these bytes: in UTF-8 a text contains another exactly when its characters do.
void appendLowerUtf8(std::string& out, QUtf8StringView text);

}  // namespace zuvelo
