#pragma once

// An environment variable set for the life of the object, and given back
// what it was (or unset again) when the object goes.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QString& value)
        : m_name(name),
          m_old(qgetenv(name)),
          m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};
