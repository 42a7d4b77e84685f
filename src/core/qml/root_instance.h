#pragma once

#include <QPointer>
#include <QQmlEngine>

namespace zuvelo {

// The one object of type T that the application root created and owns, handed to QML as a
// singleton with C++ ownership (QML must never delete what the root owns). Objects that QML
// creates reach the same instance through get().
template <typename T> class RootInstance {
public:
    static void set(T* instance) { s_instance = instance; }
    static T* get() { return s_instance.data(); }
    static T* forQml()
    {
        Q_ASSERT_X(s_instance, T::staticMetaObject.className(), "the root creates it before QML asks for it");
        QQmlEngine::setObjectOwnership(s_instance.data(), QQmlEngine::CppOwnership);
        return s_instance.data();
    }

private:
    static inline QPointer<T> s_instance;
};

}  // namespace zuvelo
