// The browser's C library declares the CPU affinity calls without implementing them. A WebAssembly
// program has no affinity to ask about: the call fails, and callers fall back to the processor count.
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>

int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) {
    (void)pid;
    (void)size;
    (void)set;
    errno = ENOSYS;
    return -1;
}

int __sched_cpucount(size_t size, const cpu_set_t* set) {
    (void)size;
    (void)set;
    return 1;
}
