#pragma once

namespace Sql {

// The wait for another program's lock in force for the connections and file
// copies opened from now on: BusyTimeoutMs (sql.h), unless a test of a lock
// set it shorter so as not to wait the whole of it.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

} // namespace Sql
