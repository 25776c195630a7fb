/*
 * Publishes one root object on the bus, creates instances of three automation classes for clients
 * and keeps track of who owns them until they are released. Create turns a class name or
 * identifier into a class. If a start-up function is set, Create holds its replies until
 * RunStartUp has run it once. CreateInstance enforces the per-client and kept-instance limits,
 * registers the object at a numbered path and watches its owner's bus name. Release, an owner
 * leaving the bus and ReleaseAll all go through Drop, which unpublishes the object; DeleteReleased
 * deletes it only once no call of its owner is still running on any of that owner's objects.
 */
#include "AutomationServer.h"

#include <algorithm>

#include "AutomationObject.h"
#include "CJobControl.h"
#include "CJobMonitor.h"
#include "CQxProgrammer.h"
#include "GuardedAdaptor.h"
#include "cjobcontroladaptor.h"
#include "cjobmonitoradaptor.h"
#include "cqxprogrammeradaptor.h"
#include "serveradaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QTimer>

// Writes an instance as one structure of path, class name and owner; the reading operator below
// must take the fields in this same order.
QDBusArgument& operator<<(QDBusArgument& argument, const TarvoInstance& instance)
{
    argument.beginStructure();
    argument << instance.path << instance.className << instance.owner;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TarvoInstance& instance)
{
    argument.beginStructure();
    argument >> instance.path >> instance.className >> instance.owner;
    argument.endStructure();
    return argument;
}

namespace {
// One creatable class: the name it is published under, the identifier ClassNameFor also accepts,
// and a factory that returns a new object already given its guarded adaptor.
struct ClassRow
{
    const char* name;
    const char* id;
    std::function<QObject*()> create;
};

// The creatable classes with their fixed class identifiers; each factory
// puts the class's generated adaptor, guarded, on the new object.
const QList<ClassRow>& Classes()
{
    static const QList<ClassRow> rows{
        {"CQxProgrammer", "cb2dc8fd-43c7-4fb6-a05e-327251906460",
         [] {
             auto* object = new CQxProgrammer;
             new GuardedAdaptor<CQxProgrammerAdaptor>(object);
             return static_cast<QObject*>(object);
         }},
        {"CJobControl", "5e509ae0-7c44-4dfb-b85c-cc2133f3d15a",
         [] {
             auto* object = new CJobControl;
             new GuardedAdaptor<CJobControlAdaptor>(object);
             return static_cast<QObject*>(object);
         }},
        {"CJobMonitor", "0a85cd13-b372-4dfa-8a23-0ec52816d341",
         [] {
             auto* object = new CJobMonitor;
             new GuardedAdaptor<CJobMonitorAdaptor>(object);
             return static_cast<QObject*>(object);
         }},
    };
    return rows;
}

// An object that is none of the three classes counts as not started, so CreateInstance deletes it
// and answers StartupFailed.
bool Started(QObject* object)
{
    if (auto* p = qobject_cast<CQxProgrammer*>(object))
        return p->Started();
    if (auto* c = qobject_cast<CJobControl*>(object))
        return c->Started();
    if (auto* m = qobject_cast<CJobMonitor*>(object))
        return m->Started();
    return false;
}

const QString kStartupFailedText = QStringLiteral("The station could not start; see its black-box log.");
} // namespace

AutomationServer::AutomationServer(const QDBusConnection& connection, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_watcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration)
{
    // The structure and list types are registered before the adaptor exists, so that Instances can
    // be marshalled.
    qDBusRegisterMetaType<TarvoInstance>();
    qDBusRegisterMetaType<TarvoInstanceList>();
    new ServerAdaptor(this);
    // The watcher starts with no names; CreateInstance adds the owner of each instance that is not
    // kept, and Drop removes an owner once it holds no such instance.
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::OnOwnerGone);
    // The bus library tells its own connection that the bus is gone.
    m_connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                         QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                         SLOT(OnBusDisconnected()));
}

void AutomationServer::OnBusDisconnected()
{
    emit busLost();
}

AutomationServer::~AutomationServer()
{
    ReleaseAll();
    m_connection.unregisterObject(QString::fromLatin1(kObjectPath));
    if (m_connection.isConnected() && m_connection.interface())
        m_connection.interface()->unregisterService(QString::fromLatin1(kServiceName));
}

// Registers the root path before asking for the name, so the object is already there when a client
// first reaches the name. Any failure returns False with an optional reason, and so does a request
// that was only queued.
bool AutomationServer::Publish(bool queued, QString* reason)
{
    if (!m_connection.isConnected()) {
        if (reason)
            *reason = QStringLiteral("no session bus: ") + m_connection.lastError().message();
        return false;
    }
    if (!m_connection.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        if (reason)
            *reason = QStringLiteral("the object path is taken");
        return false;
    }
    // Only a first, unqueued publish sets the start state: Pending when a start-up function is
    // set, NotNeeded otherwise.
    if (!queued)
        m_startState = m_startUp ? StartState::Pending : StartState::NotNeeded;
    const auto reply = m_connection.interface()->registerService(QString::fromLatin1(kServiceName),
                                                                 queued ? QDBusConnectionInterface::QueueService
                                                                        : QDBusConnectionInterface::DontQueueService,
                                                                 QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        if (reason)
            *reason = reply.error().message();
        return false;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    if (reason)
        *reason = QStringLiteral("the name %1 is held by another process").arg(QString::fromLatin1(kServiceName));
    // A queued request gets the name when its holder ends.
    return false;
}

// The name must match exactly; the identifier is matched ignoring case, with or without braces.
// For example "{5E509AE0-7C44-4DFB-B85C-CC2133F3D15A}" gives "CJobControl". Empty when nothing
// matches.
QString AutomationServer::ClassNameFor(const QString& nameOrId)
{
    for (const ClassRow& row : Classes()) {
        if (nameOrId == QLatin1String(row.name)
            || QString::compare(nameOrId, QLatin1String(row.id), Qt::CaseInsensitive) == 0
            || QString::compare(nameOrId, QLatin1Char('{') + QLatin1String(row.id) + QLatin1Char('}'),
                                Qt::CaseInsensitive)
                == 0)
            return QString::fromLatin1(row.name);
    }
    return {};
}

// The checks run in order: unknown class, then a failed start-up, then a deferred reply.
// m_createSeen is set even when the call fails.
QDBusObjectPath AutomationServer::Create(const QString& className, bool keep)
{
    m_createSeen = true;
    const QString name = ClassNameFor(className);
    if (name.isEmpty()) {
        sendErrorReply(QStringLiteral("com.corvane.Tarvo.Error.UnknownClass"),
                       QStringLiteral("No automation class is named ") + className + QLatin1Char('.'));
        return {};
    }
    if (m_startState == StartState::Failed) {
        sendErrorReply(QStringLiteral("com.corvane.Tarvo.Error.StartupFailed"), kStartupFailedText);
        return {};
    }
    // The first Create seen while Pending moves the state to Running and schedules the start-up
    // for the next pass of the event loop. Later calls only queue their message; each reply is
    // sent later by RunStartUp.
    if (m_startState == StartState::Pending || m_startState == StartState::Running) {
        // The start-up takes a while: answer when it is done.
        setDelayedReply(true);
        m_waiting.append({message(), name, keep});
        if (m_startState == StartState::Pending) {
            m_startState = StartState::Running;
            QTimer::singleShot(0, this, &AutomationServer::RunStartUp);
        }
        return {};
    }
    QString path;
    if (const auto error = CreateInstance(name, keep, message().service(), &path)) {
        sendErrorReply(error->name, error->message);
        return {};
    }
    return QDBusObjectPath(path);
}

// The waiting list is taken only after m_startUp returns, so every Create queued while the state
// was Running gets an answer here.
void AutomationServer::RunStartUp()
{
    const bool ok = m_startUp();
    m_startState = ok ? StartState::Done : StartState::Failed;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& w : waiting) {
        QString path;
        std::optional<automationerrors::BusError> error;
        if (!ok)
            error = automationerrors::Named(QStringLiteral("StartupFailed"), kStartupFailedText);
        else
            error = CreateInstance(w.className, w.keep, w.message.service(), &path);
        // The original calls have already returned with a delayed reply, so each answer is built
        // from its stored message and sent on the connection directly.
        m_connection.send(error ? w.message.createErrorReply(error->name, error->message)
                                : w.message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    }
    // startUpFailed is emitted 200 ms later, which leaves the error replies above time to leave
    // before the process ends.
    if (!ok) {
        // The replies go out before the process ends.
        QTimer::singleShot(200, this, &AutomationServer::startUpFailed);
    }
}

// className must be an exact row name (as ClassNameFor returns), otherwise row stays null.
// In-process callers have an empty owner and are never counted against the per-client limit. Kept
// instances do count toward their client's limit.
std::optional<automationerrors::BusError> AutomationServer::CreateInstance(const QString& className, bool keep,
                                                                           const QString& owner, QString* path)
{
    const ClassRow* row = nullptr;
    for (const ClassRow& r : Classes()) {
        if (className == QLatin1String(r.name))
            row = &r;
    }
    const qsizetype owned = std::count_if(m_instances.cbegin(), m_instances.cend(),
                                          [&](const Instance& i) { return !owner.isEmpty() && i.owner == owner; });
    const qsizetype kept =
        std::count_if(m_instances.cbegin(), m_instances.cend(), [](const Instance& i) { return i.keep; });
    if (owned >= kMaxInstancesPerClient)
        return automationerrors::Named(
            QStringLiteral("TooManyInstances"),
            QStringLiteral("A client holds at most %1 instances; release one first.").arg(kMaxInstancesPerClient));
    if (keep && kept >= kMaxKeptInstances)
        return automationerrors::Named(QStringLiteral("TooManyInstances"),
                                       QStringLiteral("The station keeps at most %1 instances created to be kept; "
                                                      "release one first.")
                                           .arg(kMaxKeptInstances));
    QObject* object = row->create();
    if (!Started(object)) {
        delete object;
        return automationerrors::Named(QStringLiteral("StartupFailed"), kStartupFailedText);
    }
    *path = QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(kObjectPath), className).arg(m_next++);
    if (!m_connection.registerObject(*path, object, QDBusConnection::ExportAdaptors)) {
        delete object;
        return automationerrors::Named(QStringLiteral("Automation"),
                                       QStringLiteral("The instance could not be published."));
    }
    m_instances.append({*path, className, owner, keep, object});
    // A released object waiting for its client's calls goes once they return.
    if (auto* served = qobject_cast<AutomationObject*>(object))
        connect(served, &AutomationObject::callsReturned, this, &AutomationServer::DeleteReleased,
                Qt::QueuedConnection);
    // Kept instances and in-process ones are not watched, so they outlive their client's
    // departure.
    if (!keep && !owner.isEmpty())
        m_watcher.addWatchedService(owner);
    return std::nullopt;
}

// A caller inside the process may release any instance. A bus caller may release only a kept
// instance or one it owns. An unknown path is reported only to a bus caller.
void AutomationServer::Release(const QDBusObjectPath& instance)
{
    const QString caller = calledFromDBus() ? message().service() : QString();
    for (qsizetype i = 0; i < m_instances.size(); ++i) {
        const Instance& entry = m_instances.at(i);
        if (entry.path != instance.path())
            continue;
        // A kept instance is anyone's to release; another's is not.
        if (!entry.keep && calledFromDBus() && entry.owner != caller) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("The instance belongs to another client."));
            return;
        }
        Drop(i);
        return;
    }
    if (calledFromDBus())
        sendErrorReply(QDBusError::UnknownObject, QStringLiteral("No instance at ") + instance.path());
}

TarvoInstanceList AutomationServer::Instances() const
{
    TarvoInstanceList list;
    for (const Instance& entry : m_instances)
        list.append({QDBusObjectPath(entry.path), entry.className, entry.owner});
    return list;
}

// The entry is copied out before anything else happens. The object is not deleted here: it joins
// the released list, so a call of its owner that is still running is not pulled out from under
// itself.
void AutomationServer::Drop(qsizetype index)
{
    const Instance entry = m_instances.takeAt(index);
    m_connection.unregisterObject(entry.path);
    m_released.append({entry.owner, entry.object});
    DeleteReleased();
    const bool ownerStillHolds = std::any_of(m_instances.cbegin(), m_instances.cend(), [&](const Instance& other) {
        return other.owner == entry.owner && !other.keep;
    });
    if (!ownerStillHolds)
        m_watcher.removeWatchedService(entry.owner);
}

// True when any object of that owner, live or released, has a client call that has not returned
// yet.
bool AutomationServer::CallRunning(const QString& owner) const
{
    const auto running = [&](const QString& of, QObject* object) {
        const auto* served = qobject_cast<AutomationObject*>(object);
        return of == owner && served && served->CallsRunning();
    };
    return std::any_of(m_instances.cbegin(), m_instances.cend(),
                       [&](const Instance& i) { return running(i.owner, i.object); })
        || std::any_of(m_released.cbegin(), m_released.cend(),
                       [&](const Released& r) { return running(r.owner, r.object); });
}

// Each object is erased from the list before it is deleted, because deleting it may reach back
// into this server and change m_released.
void AutomationServer::DeleteReleased()
{
    // An object's end may stop its client's job: one at a time, the list
    // looked at again after each.
    for (;;) {
        const auto it = std::find_if(m_released.cbegin(), m_released.cend(),
                                     [&](const Released& r) { return !CallRunning(r.owner); });
        if (it == m_released.cend())
            break;
        QObject* object = it->object;
        m_released.erase(it);
        delete object;
    }
    // The rest wait: each object of their clients says when its calls
    // have returned.
    for (const Released& r : std::as_const(m_released)) {
        const auto watch = [&](const QString& owner, QObject* object) {
            if (auto* served = qobject_cast<AutomationObject*>(object); served && owner == r.owner)
                served->NotifyWhenCallsReturn();
        };
        watch(r.owner, r.object);
        for (const Instance& i : std::as_const(m_instances))
            watch(i.owner, i.object);
    }
}

// Boxes are cancelled first so the waiting calls can return. Dropping runs from the end, so
// indices not yet visited stay valid. Kept instances stay published.
void AutomationServer::OnOwnerGone(const QString& service)
{
    // Nobody is left to answer what its calls wait in: those end, and the
    // calls return (the operator's boxes and dialogs stay).
    for (const Instance& entry : std::as_const(m_instances)) {
        if (entry.owner == service && !entry.keep)
            if (auto* served = qobject_cast<AutomationObject*>(entry.object))
                served->CancelCallBoxes();
    }
    for (qsizetype i = m_instances.size() - 1; i >= 0; --i) {
        if (m_instances.at(i).owner == service && !m_instances.at(i).keep)
            Drop(i);
    }
}

// Dropping from the end keeps each index valid. Objects still waiting for calls are then deleted
// without waiting.
void AutomationServer::ReleaseAll()
{
    while (!m_instances.isEmpty())
        Drop(m_instances.size() - 1);
    // The station ends from its outermost loop, where no call runs.
    for (const Released& r : std::exchange(m_released, {}))
        delete r.object;
}
