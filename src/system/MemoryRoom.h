#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How much memory the program may really take. A memory cgroup (a desktop
// session's slice, a container) can allow far less than the machine has,
// and the kernel ends a process that passes its limit instead of refusing
// the allocation: a large buffer is only safe to take where the group
// still has room for it.
namespace sys {

// The tightest memory limit of a cgroup over the process (its own group or
// one above it, cgroup v2 or v1) and what that group uses now, not counting
// the file cache the kernel gives back before it ends a process.
struct CgroupMemory {
    qint64 limit = 0;
    qint64 used = 0;
    qint64 Room() const { return limit > used ? limit - used : 0; }
};

// The process's cgroup memory as the files under `root` tell it (the top
// of the file system; tests give a folder of files of their own): its
// /proc/self/cgroup and /proc/self/mountinfo, and the groups' files where
// they are mounted. Empty where no group limits the memory.
std::optional<CgroupMemory> ReadCgroupMemory(const QString& root);

// ReadCgroupMemory of the running system (or of the folder given to
// SetMemoryRootForTesting).
std::optional<CgroupMemory> ProcessCgroupMemory();

// The memory the program may use from now on: the physical memory, or a
// cgroup's room where that is less; 0 where the system says neither.
qint64 UsableMemory();

// Whether `bytes` more may be taken now: within a cgroup's room, less a
// reserve for the rest of the program; always where no cgroup limits.
bool MemoryAllows(qint64 bytes);

// For tests: ProcessCgroupMemory reads under `root` from now on; empty goes
// back to the real files.
void SetMemoryRootForTesting(const QString& root);

}  // namespace sys
