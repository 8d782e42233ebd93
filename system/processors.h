// The processors the process may run on.
#pragma once

// Those of its affinity mask, capped by the CPU quota of its cgroups; at least 1.
unsigned processors_available();
