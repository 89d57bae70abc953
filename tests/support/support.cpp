/*
 * Gives tests a scratch folder, a way to run shell commands in it, and readers for what the tools
 * produce. Files from write_scratch lie in the folder where run_command starts its commands, so
 * these can use bare names. Failures become exceptions in must and must_run, which lets calls be
 * nested without checks.
 */
#include "tests/support/support.h"

#include "image/pack/files.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string& scratch_folder() {
    static std::string folder;
    if (folder.empty()) {
        folder = std::filesystem::temp_directory_path() / "varnox-test.XXXXXX";
        // mkdtemp writes the real name over the X's in place, so `folder` holds the template first
        // and the path afterwards.
        if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot create " + folder);
        // Registered after `folder` was constructed, so it runs before the string is destroyed.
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
    // A quote cannot stand inside single quotes, so the word is closed, given an escaped quote and
    // reopened: it's becomes 'it'\''s'.
    for (const char character : word)
        quoted += character == '\'' ? R"('\'')" : std::string{character};
    return quoted + "'";
}

CommandResult run_command(const std::string& command) {
    // Commands find an empty input and cannot wait for one, and their errors join the output. If
    // the folder cannot be entered, the command does not run.
    const std::string script =
        "exec </dev/null 2>&1; cd " + quoted_word(scratch_folder()) + " || exit; " + command;
    FILE* pipe = popen(script.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);

    std::string output;
    for (int character; (character = fgetc(pipe)) != EOF;)
        output += static_cast<char>(character);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit status; -1 makes must_run treat it as a failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string must_run(const std::string& command) {
    const CommandResult result = run_command(command);
    if (result.status != 0) throw std::runtime_error(command + " failed:\n" + result.output);
    return result.output;
}

Bytes compile_tree(const std::string& source, int version) {
    write_scratch("tree.dts", "/dts-v1/;\n" + source);
    // With --force dtc writes trees that its own checks object to. The file names are fixed, so
    // the next call overwrites them.
    must_run("dtc --quiet --force -I dts -O dtb -o tree.dtb tree.dts -V " +
             std::to_string(version));
    return must(read_file(scratch_path("tree.dtb")));
}

Symbols read_symbols(const std::string& path) {
    std::istringstream lines(
        must_run("arm-none-eabi-nm --demangle --defined-only " + quoted_word(path)));

    Symbols symbols;
    uint32_t value = 0;
    char type = 0;
    // Demangled names can contain spaces, hence the rest of the line. Parameters are cut off, so
    // overloads share one entry and the last one listed wins.
    for (std::string name; lines >> std::hex >> value >> type >> std::ws && getline(lines, name);)
        symbols[name.substr(0, name.find('('))] = value;
    return symbols;
}

uint32_t offset_of(const Symbols& symbols, const std::string& name) {
    if (!symbols.contains(name)) throw std::runtime_error("the image has no " + name);
    return symbols.at(name);
}

uint32_t offset_of(const std::string& routine) {
    // Kept for the life of the process, so nm runs once however many routines are looked up.
    static const Symbols symbols = read_symbols(CROSS_DIR "/varnox.elf");
    return offset_of(symbols, routine);
}
