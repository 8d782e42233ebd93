// The processors the process may run on.
#pragma once

#include "system/file_text.h"

// Those of its affinity mask, capped by the CPU quota of its cgroups; at least 1.
unsigned processors_available();

// The same from the count of an affinity mask, 0 when it could not be read (the machine's
// processors then stand in), and the cgroup files that `read` gives.
unsigned processors_available(const FileReader& read, unsigned affinity);
