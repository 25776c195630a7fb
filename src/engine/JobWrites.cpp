/*
 * Builds a flat lookup sized by the highest dispatch number, so Of answers with one index.
 */
#include "engine/JobWrites.h"

#include <algorithm>

JobWriteTable::JobWriteTable(std::initializer_list<JobWriteRow> rows)
{
    int highest = -1;
    for (const JobWriteRow& row : rows)
        highest = std::max(highest, row.dispid);
    // Numbers without a row stay None.
    m_byDispid.assign(size_t(highest + 1), JobWrite::None);
    for (const JobWriteRow& row : rows)
        m_byDispid[size_t(row.dispid)] = row.write;
}
