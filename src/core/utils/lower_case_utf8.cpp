/*
 * Lowers text in place at the end of the output, and starts over through QString at the first byte
 * beyond ASCII.
 */
#include "core/utils/lower_case_utf8.h"

#include <QByteArray>
#include <QString>

namespace zuvelo {

void appendLowerUtf8(std::string& out, QUtf8StringView text)
{
    const char* data = text.data();
    const auto size = std::size_t(text.size());
    const std::size_t old = out.size();
    // May move the buffer, so text must not point into out.
    out.resize(old + size);
    char* to = out.data() + old;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            // Beyond ASCII the whole text takes Unicode's lower case.
            out.resize(old);
            const QByteArray lower = text.toString().toLower().toUtf8();
            out.append(lower.constData(), std::size_t(lower.size()));
            return;
        }
        // The range test comes first, as the bit alone would turn '[' into '{'.
        to[i] = (c >= 'A' && c <= 'Z') ? char(c | 0x20) : char(c);
    }
}

}  // namespace zuvelo
