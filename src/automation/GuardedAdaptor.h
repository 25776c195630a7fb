#pragma once

// The generated bus adaptor of an automation class, with the check every
// client call passes before its member runs: a member that would change the
// job is refused while a job goes (AutomationObject::RefusedWhileJobGoes).
// QtDBus runs a call by invoking the adaptor's method through qt_metacall,
// with the call's bus context already set on the object; the posted event
// that carries the call (AutomationObject::event) does not tell its member.

#include "AutomationObject.h"

#include <QList>
#include <QMetaMethod>

template <class Adaptor>
class GuardedAdaptor : public Adaptor
{
public:
    template <class Object>
    explicit GuardedAdaptor(Object* object)
        : Adaptor(object)
    {
        // The held members, found once: any other call costs one look in
        // this short list.
        const QMetaObject& meta = Adaptor::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (AutomationObject::HeldWhileJobGoes(object->metaObject()->className(), meta.method(i).name()))
                m_held.append(i);
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        // Refused: answered, and taken as run (a negative id).
        if (call == QMetaObject::InvokeMetaMethod && m_held.contains(id)
            && static_cast<AutomationObject*>(QObject::parent())
                   ->RefusedWhileJobGoes(Adaptor::staticMetaObject.method(id).name()))
            return -1;
        return Adaptor::qt_metacall(call, id, args);
    }

private:
    QList<int> m_held;
};
