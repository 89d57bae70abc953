// What tests of every kind need: files, commands and device trees.
#pragma once

#include "image/pack/outcome.h"

#include <map>
#include <string>

// The bytes of an outcome. A failure throws, which fails the test with its reason.
Bytes must(Outcome outcome);

// "0x" and eight digits.
std::string hex(uint32_t number);

// A path in a folder that is this test program's alone and goes away with it.
std::string scratch_path(const std::string& name);

// Writes a file into that folder and returns its path.
std::string write_scratch(const std::string& name, ByteView bytes);
std::string write_scratch(const std::string& name, const std::string& text);

// One word for the shell.
std::string quoted_word(const std::string& word);

struct CommandResult {
    int status;         // the exit status
    std::string output; // stdout and stderr together
};

// Runs a shell command in the scratch folder, without input.
CommandResult run_command(const std::string& command);

// The same for a command that has to succeed. Returns its output.
std::string must_run(const std::string& command);

// Compiles device-tree source. The "/dts-v1/;" line is added here.
Bytes compile_tree(const std::string& source, int version = 17);

// The symbols of an ELF file for ARM. A C++ function goes by its bare name.
using Symbols = std::map<std::string, uint32_t>;
Symbols read_symbols(const std::string& path);

// Throws if the name is not among them.
uint32_t offset_of(const Symbols& symbols, const std::string& name);

// Where a routine lies in every image of this build.
uint32_t offset_of(const std::string& routine);
