/*
 * Expands the member rows into the control's binding tables, and the job-write rows into one table
 * built on first use.
 */
#include "engine/QXPgmrControl.h"

#define TARVO_CONTROL QXPgmr
#define TARVO_CONTROL_HOST QXProgrammer
#define TARVO_CONTROL_MEMBERS "engine/QXPgmrMembers.def"
#include "engine/ControlBindingTables.h"

const JobWriteTable& QXPgmrJobWrites()
{
#define TARVO_JOB_WRITE(member, change) {QXPgmrId::member, JobWrite::change},
    static const JobWriteTable table{
#include "engine/QXPgmrJobWrites.def"
    };
#undef TARVO_JOB_WRITE
    return table;
}
