#include "core/qml/qml_jit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A property assignment followed at once by a loop whose variable a closure keeps: the shape
// that brought down a screen test once its function ran often enough to be compiled. With a
// collection on every allocation, the lost value is found at the loop's first step.
TEST(QmlJit, AFunctionThatAssignsAPropertyStaysSoundAfterManyCalls)
{
    zuvelo::disableQmlJit();
    qputenv("QV4_MM_AGGRESSIVE_GC", "1");  // read as the engine starts
    QQmlEngine engine;
    qunsetenv("QV4_MM_AGGRESSIVE_GC");
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            id: root
            property QtObject target: QtObject { property int seen; property int last }
            function count(items) {
                root.target.seen = items.length
                for (const item of items) {
                    const keep = () => item
                    root.target.last = keep()
                }
                return root.target.seen + root.target.last
            }
        })",
                      QUrl());
    const std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    const QVariant items = QVariantList{1, 2, 3};
    for (int call = 0; call < 10; ++call) {
        QVariant result;
        ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "count", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, items)));
        EXPECT_EQ(result.toInt(), 6) << "call " << call;
    }
}

}  // namespace
