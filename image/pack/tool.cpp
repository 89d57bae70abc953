#include "image/pack/tool.h"

#include "image/pack/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char LOG_NAME[] = "tool.log";

std::string first_line_of(const std::string& path) {
    const Bytes text = read_file(path).bytes;
    return {text.begin(), std::find(text.begin(), text.end(), '\n')};
}

Outcome run_command(std::vector<std::string> command, const std::string& folder) {
    std::vector<char*> arguments(command.size() + 1);
    std::transform(command.begin(), command.end(), arguments.begin(),
                   [](std::string& word) { return word.data(); });

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, LOG_NAME, O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int reason =
        posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (reason != 0) return system_failure("run", command[0], reason);

    int status = 0;
    if (waitpid(child, &status, 0) < 0) return system_failure("wait for", command[0], errno);
    if (status == 0) return {};

    const std::string complaint = first_line_of(folder + LOG_NAME);
    return failure(command[0] + " failed" + (complaint.empty() ? "" : ": " + complaint));
}

Outcome run_in(const std::string& folder, const std::vector<std::string>& command,
               const std::vector<ToolInput>& inputs, const std::string& output) {
    for (const ToolInput& input : inputs)
        if (Outcome written = write_file(folder + input.name, input.bytes); failed(written))
            return written;
    if (Outcome ran = run_command(command, folder); failed(ran)) return ran;

    Outcome result = read_file(folder + output);
    return result.bytes.empty() ? failure(command[0] + " wrote no output") : result;
}

} // namespace

Outcome run_tool(const std::vector<std::string>& command, const std::vector<ToolInput>& inputs,
                 const std::string& output) {
    const char* parent = getenv("TMPDIR");
    if (parent == nullptr || *parent == '\0') parent = "/tmp";
    std::string folder = std::string(parent) + "/varnox-pack.XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return system_failure("create a folder in", parent, errno);

    Outcome outcome = run_in(folder + '/', command, inputs, output);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return outcome;
}
