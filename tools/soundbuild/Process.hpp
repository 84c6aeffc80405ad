// Process: runs one external tool with an argument vector, never through a shell.
//
// The sound recipes hold free text (the robot's words, sox arguments); passing them as
// separate argv entries means no character in them can start another command. The child's
// standard output and error go to a log file so a failing step can say why.
//
//   soundbuild::ProcessResult r = soundbuild::runProcess({"sox", "-n", "out.wav", "synth", "1", "sine", "440"}, log);
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace soundbuild {

struct ProcessResult {
    bool ok = false;       // started and exited with status 0
    std::string message;   // why it failed: spawn error, exit status or signal, and the log's last lines
};

// Runs argv[0] (looked up on PATH) with the given arguments and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& logFile);

}   // namespace soundbuild
