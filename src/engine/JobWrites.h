#pragma once

// The engine's door for changes of the job: which calls of an outside
// control change the job (a table beside the control's member rows), and
// the gate every such call passes before it reaches the control. The engine
// only names the change; whether it may happen now is the station's rule,
// handed in as a gate (the station installs it), so the decision stays in
// one place whoever calls.

#include "engine/VbValue.h"

#include <QtGlobal>
#include <initializer_list>
#include <vector>

// What a call of the engine changes of the job.
enum class JobWrite : quint8 {
    None,
    Device,           // the device selected
    ProgrammerModel,  // the programmer model (it reselects the device)
    DataPattern,      // the buffer: load, clear, fill, edit, its file type and fill byte
    DeviceOptions,    // device and operation options, site numbering
    Range,            // address range, buffer offset, byte order
    Serialization,    // the serialization settings
    JobParameters,    // job parameters set by name
    JobFileWritten,   // a job file written
    JobLoaded,        // a whole job loaded from its file
    SealbookSettings, // the locked job's settings and password
};

// A member that changes the job, by dispatch number.
struct JobWriteRow
{
    int dispid;
    JobWrite write;
};

// The rows of a control, looked up by dispatch number: one index per call.
// A property read never writes; a put or a method call does what its row
// says.
class JobWriteTable
{
public:
    explicit JobWriteTable(std::initializer_list<JobWriteRow> rows);
    JobWrite Of(int dispid, InvokeKind kind) const
    {
        if (kind == InvokeKind::PropertyGet || dispid < 0 || size_t(dispid) >= m_byDispid.size())
            return JobWrite::None;
        return m_byDispid[size_t(dispid)];
    }

private:
    std::vector<JobWrite> m_byDispid;
};

// Asked before a call that changes the job; throws the AutomationError that
// refuses it (the write does not reach the control).
class JobWriteGate
{
public:
    virtual ~JobWriteGate() = default;
    virtual void Enter(JobWrite write) = 0;
};
