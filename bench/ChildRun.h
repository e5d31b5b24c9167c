#pragma once

// Runs another program and measures it the way the benchmarks compare against peers: one
// process per run, its standard output (and, when asked, its errors) sent to /dev/null.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ChildRun {
    bool ok = false;    // exited with 0
    double seconds = 0; // wall time
    double cpu = 0;     // user and system time: less disturbed than wall time on a busy machine
    double peakMb = 0;  // peak resident memory, as the kernel reports it on exit
};

inline ChildRun runChild(const std::vector<std::string>& argv, const char* cwd = nullptr,
                         bool quietErrors = false) {
    std::fflush(stdout); // the child must not print our buffered lines again
    // The peak memory comes from GNU time, which starts the program from a small process: the
    // kernel's figure for our own child would start from the benchmark's memory at the fork.
    char peakFile[] = "/tmp/bench-peak-XXXXXX";
    const int peakFd = mkstemp(peakFile);
    if (peakFd >= 0)
        close(peakFd);
    std::vector<std::string> command = argv;
    if (peakFd >= 0 && access("/usr/bin/time", X_OK) == 0)
        command.insert(command.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (cwd && chdir(cwd) != 0)
            _exit(127);
        if (!std::freopen("/dev/null", "w", stdout) ||
            (quietErrors && !std::freopen("/dev/null", "w", stderr)))
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : command)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.peakMb = usage.ru_maxrss / 1024.0;
    if (FILE* f = std::fopen(peakFile, "r")) {
        long kb = 0;
        if (std::fscanf(f, "%ld", &kb) == 1 && kb > 0)
            r.peakMb = kb / 1024.0;
        std::fclose(f);
    }
    if (peakFd >= 0)
        unlink(peakFile);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}
