#include "image/pack/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Those of an earlier file, or else those of a new one.
mode_t permissions_for(const fs::path& target) {
    struct stat earlier {};
    if (stat(target.c_str(), &earlier) == 0) return earlier.st_mode & ACCESSPERMS;

    const mode_t mask = umask(0);
    umask(mask);
    return DEFFILEMODE & ~mask;
}

// Like each function here that returns an int, this returns 0 or an errno value.
int write_and_close(FILE* file, ByteView bytes) {
    if (file == nullptr) return errno;
    const bool written = bytes.empty() || fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    const int reason = written ? 0 : errno;
    return fclose(file) == 0 ? reason : errno;
}

int replace(const fs::path& target, ByteView bytes) {
    std::string draft = target.parent_path() / ".varnox-pack.XXXXXX";
    const int descriptor = mkstemp(draft.data());
    if (descriptor < 0) return errno;

    // mkstemp keeps a file private. File systems without permissions refuse this, harmlessly.
    fchmod(descriptor, permissions_for(target));

    int reason = write_and_close(fdopen(descriptor, "wb"), bytes);
    if (reason == 0 && rename(draft.c_str(), target.c_str()) != 0) reason = errno;
    if (reason != 0) unlink(draft.c_str());
    return reason;
}

// The file that a symbolic link names is replaced, not the link.
fs::path resolve(const std::string& path) {
    std::error_code ignored;
    fs::path target = fs::absolute(path, ignored);
    for (int links = 0; links < MAXSYMLINKS && fs::is_symlink(target, ignored); ++links)
        target = target.parent_path() / fs::read_symlink(target, ignored);
    return target;
}

// A device or a pipe is written to, and must never be replaced.
bool is_special(const std::string& path) {
    std::error_code ignored;
    return fs::is_other(path, ignored);
}

int find_obstacle(const std::string& path) {
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) return EISDIR;
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return errno;
    if (is_special(path)) return 0;
    return access(resolve(path).parent_path().c_str(), W_OK) == 0 ? 0 : errno;
}

Outcome outcome_of_writing(const std::string& path, int reason) {
    return reason == 0 ? Outcome{} : system_failure("write", path, reason);
}

} // namespace

Outcome read_file(const std::string& path, size_t limit) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return system_failure("read", path, errno);

    Outcome outcome;
    uint8_t piece[0x10000];
    while (const size_t count =
               fread(piece, 1, std::min(sizeof piece, limit - outcome.bytes.size()), file))
        outcome.bytes.insert(outcome.bytes.end(), piece, piece + count);
    if (ferror(file) != 0) outcome = system_failure("read", path, errno);
    fclose(file);
    return outcome;
}

Outcome check_writable(const std::string& path) {
    return outcome_of_writing(path, find_obstacle(path));
}

Outcome write_file(const std::string& path, ByteView bytes) {
    return outcome_of_writing(path, is_special(path)
                                        ? write_and_close(fopen(path.c_str(), "wb"), bytes)
                                        : replace(resolve(path), bytes));
}

Outcome system_failure(const std::string& action, const std::string& name, int reason) {
    return failure("cannot " + action + " '" + name + "': " + strerror(reason));
}
