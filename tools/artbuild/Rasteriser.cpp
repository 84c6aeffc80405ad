/*
 * Starts one rsvg-convert child per job and gathers failures as text instead of stopping at the
 * first. Jobs start in list order; when `parallel` children are alive, run() waits for one to end
 * before starting the next, and after the last start it drains the rest. The map from process id
 * to job index leads from an exit status back to the job's label. Errors appear in the order they
 * are noticed, which can differ from job order.
 */
#include "artbuild/Rasteriser.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace artbuild {

namespace {

// Nine significant digits keep a fractional size: 100.5 becomes "100.5px" and 2048 becomes
// "2048px".
std::string pixels(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9gpx", v);
    return buf;
}

}   // namespace

std::vector<std::string> Rasteriser::arguments(const Job& job) {
    return {"rsvg-convert",
            "--format", "png",
            "--page-width", pixels(job.pageWidth),
            "--page-height", pixels(job.pageHeight),
            "--width", pixels(job.drawWidth),
            "--height", pixels(job.drawHeight),
            "--output", job.png.string(),
            job.svg.string()};
}

std::vector<std::string> Rasteriser::run(const std::vector<Job>& jobs, int parallel) {
    if (parallel < 1) parallel = 1;
    std::vector<std::string> errors;
    std::map<pid_t, size_t> running;

    auto reapOne = [&]() {
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) return false;
        auto it = running.find(pid);
        if (it == running.end()) return true;   // not one of ours
        const Job& job = jobs[it->second];
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status));
            errors.push_back(job.label + ": rsvg-convert failed (" + how + ")");
        }
        running.erase(it);
        return true;
    };

    for (size_t i = 0; i < jobs.size(); ++i) {
        while (static_cast<int>(running.size()) >= parallel)
            if (!reapOne()) break;
        std::vector<std::string> args = arguments(jobs[i]);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so args must stay alive and unchanged until
        // the spawn call returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawnp returns the error number itself, which is why rc goes to strerror. A job
        // that fails to start never enters the map and takes up no slot.
        int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        if (rc != 0) {
            errors.push_back(jobs[i].label + ": cannot run rsvg-convert: " + std::strerror(rc) +
                             " (it comes with Debian's librsvg2-bin)");
            continue;
        }
        running[pid] = i;
    }
    while (!running.empty())
        if (!reapOne()) break;
    return errors;
}

}   // namespace artbuild
