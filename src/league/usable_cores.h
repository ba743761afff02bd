#pragma once

namespace quib::league {

// The CPUs this process may run on (its affinity, as nproc counts them), at
// least one. std::thread::hardware_concurrency counts the machine's, which a
// league pinned to two of fifteen would oversubscribe.
int usableCores();

}  // namespace quib::league
