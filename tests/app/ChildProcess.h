#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace app::testing {

/// One run of a program in a child process, with what it printed and how it ended.
struct ChildRun {
    int code = -1;   ///< exit code, or -1 when a signal ended it
    int signal = 0;  ///< the signal that ended it, or 0
    long maxRssKb = 0;
    std::string out;
    std::string err;
};

/// Where a child starts and what bounds it. The bounds turn a runaway (a hang, a memory blow-up) into a
/// failed test instead of a stalled or swapping machine.
struct ChildSetup {
    std::filesystem::path workDir;   ///< empty: the test's own
    bool deleteWorkDir = false;      ///< the child removes `workDir` (empty) before it starts
    unsigned hangGuardSeconds = 60;  ///< SIGALRM after this many seconds of wall time
    /// RLIMIT_CPU: SIGXCPU after this many seconds of processor time; 0: none. Bounds work whatever the
    /// machine's load, where the wall-time guard can only be generous.
    unsigned cpuLimitSeconds = 0;
    rlim_t dataLimitBytes = rlim_t{1} << 30;  ///< RLIMIT_DATA; 0 leaves it unlimited
    std::optional<uid_t> runAs;               ///< a root parent runs the child as this user (and group)
    rlim_t fileSizeLimitBytes = 0;  ///< RLIMIT_FSIZE, writes past it fail as on a full disk; 0: none
};

/// Exit codes of a child that never reached the program.
constexpr int kChildNoWorkDir = 120;
constexpr int kChildNoUser = 122;
constexpr int kChildNoExec = 127;

inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs `program` with `args`, stdin from /dev/null, stdout and stderr into files in `scratch`.
inline ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& scratch, const ChildSetup& setup = {}) {
    const std::filesystem::path outFile = scratch / "child.out";
    const std::filesystem::path errFile = scratch / "child.err";
    std::vector<std::string> argv0 = {program};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (setup.runAs &&
            (setgroups(0, nullptr) != 0 || setgid(*setup.runAs) != 0 || setuid(*setup.runAs) != 0)) {
            _exit(kChildNoUser);
        }
        if (!setup.workDir.empty() && chdir(setup.workDir.c_str()) != 0) {
            _exit(kChildNoWorkDir);
        }
        if (setup.deleteWorkDir && rmdir(setup.workDir.c_str()) != 0) {
            _exit(121);
        }
        if (setup.dataLimitBytes != 0) {
            const rlimit limit{setup.dataLimitBytes, setup.dataLimitBytes};
            setrlimit(RLIMIT_DATA, &limit);
        }
        if (setup.fileSizeLimitBytes != 0) {
            // Ignored, so that a write past the limit fails with EFBIG instead of killing the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setup.fileSizeLimitBytes, setup.fileSizeLimitBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setup.cpuLimitSeconds != 0) {
            const rlimit limit{setup.cpuLimitSeconds, setup.cpuLimitSeconds};
            setrlimit(RLIMIT_CPU, &limit);
        }
        alarm(setup.hangGuardSeconds);
        execv(program.c_str(), argv.data());
        _exit(kChildNoExec);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.maxRssKb = usage.ru_maxrss;
    }
    run.out = ReadWhole(outFile);
    run.err = ReadWhole(errFile);
    return run;
}

}  // namespace app::testing
