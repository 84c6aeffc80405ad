/*
 * Starts a tool, waits for it to end and turns the outcome into a ProcessResult. The log is
 * appended to, so several calls can share one file, and on a failed exit its last lines become
 * part of the message.
 */
#include "soundbuild/Process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; the child gets the parent's environment through
// it.
extern char** environ;

namespace soundbuild {

namespace {

// Keeps a sliding window of the last non-empty lines and joins them into one line. A file that
// cannot be opened gives an empty string.
std::string tailOf(const std::filesystem::path& file, size_t maxLines) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        lines.push_back(line);
        if (lines.size() > maxLines) lines.erase(lines.begin());
    }
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " | ") + l;
    return out;
}

}   // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile) {
    ProcessResult result;
    if (argv.empty()) {
        result.message = "empty command";
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The spawn call wants non-const pointers. They point into argv's strings, which must stay
    // unchanged until the call returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that tries to read input gets end of file at once instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // This must follow the opening of standard output, since it copies that descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        result.message = "cannot start " + argv[0] + ": " + std::strerror(err);
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child is still running, so only other errors
        // end it.
        if (errno != EINTR) {
            result.message = "waitpid failed for " + argv[0];
            return result;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.ok = true;
        return result;
    }
    std::ostringstream msg;
    msg << argv[0];
    if (WIFEXITED(status))
        msg << " exited with status " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        msg << " was killed by signal " << WTERMSIG(status);
    std::string tail = tailOf(logFile, 3);
    if (!tail.empty()) msg << ": " << tail;
    result.message = msg.str();
    return result;
}

}   // namespace soundbuild
