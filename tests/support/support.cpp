#include "tests/support/support.h"

#include "image/pack/files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string& scratch_folder() {
    static std::string folder;
    if (folder.empty()) {
        folder = std::filesystem::temp_directory_path() / "varnox-test.XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot create " + folder);
        atexit([] { std::filesystem::remove_all(folder); });
    }
    return folder;
}

} // namespace

Bytes must(Outcome outcome) {
    if (failed(outcome)) throw std::runtime_error(outcome.error);
    return std::move(outcome.bytes);
}

std::string hex(uint32_t number) {
    char text[sizeof "0x12345678"];
    snprintf(text, sizeof text, "0x%08x", number);
    return text;
}

std::string scratch_path(const std::string& name) {
    return scratch_folder() + '/' + name;
}

std::string write_scratch(const std::string& name, ByteView bytes) {
    must(write_file(scratch_path(name), bytes));
    return scratch_path(name);
}

std::string write_scratch(const std::string& name, const std::string& text) {
    return write_scratch(name, Bytes(text.begin(), text.end()));
}

std::string quoted_word(const std::string& word) {
    std::string quoted = "'";
    for (const char character : word)
        quoted += character == '\'' ? R"('\'')" : std::string{character};
    return quoted + "'";
}

CommandResult run_command(const std::string& command) {
    const std::string script =
        "exec </dev/null 2>&1; cd " + quoted_word(scratch_folder()) + " || exit; " + command;
    FILE* pipe = popen(script.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);

    std::string output;
    for (int character; (character = fgetc(pipe)) != EOF;)
        output += static_cast<char>(character);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string must_run(const std::string& command) {
    const CommandResult result = run_command(command);
    if (result.status != 0) throw std::runtime_error(command + " failed:\n" + result.output);
    return result.output;
}

Bytes compile_tree(const std::string& source) {
    write_scratch("tree.dts", "/dts-v1/;\n" + source);
    must_run("dtc --quiet --force -I dts -O dtb -o tree.dtb tree.dts");
    return must(read_file(scratch_path("tree.dtb")));
}
