/*
 * Sets a process-wide environment variable, which Qt's QML engine reads itself.
 */
#include "core/qml/qml_jit.h"

#include <QByteArray>
#include <QtGlobal>

namespace zuvelo {

void disableQmlJit()
{
    qputenv("QV4_FORCE_INTERPRETER", QByteArrayLiteral("1"));
}

}  // namespace zuvelo
