/*
 * Checks how files named in the load options are found, read and joined into one block of memory.
 * load() runs the loader for "dtb=" and presets both results with a marker, so a test can tell
 * whether they were written. The firmware double supplies files that read slowly, end early or
 * claim false sizes, and it records the calls and what is still held.
 */
#include "uefi/load/files.h"

#include "tests/host/uefi/testing.h"

namespace {

const Bytes SMALL = noise(100);
// 5000 bytes take two pages, while SMALL fits into one.
const Bytes LARGE = Bytes(1000, 'x') + noise(4000);

struct Loaded {
    Status status;
    uint32_t address = UNTOUCHED;
    uint32_t size = UNTOUCHED;
};

Machine with_files(Machine machine) {
    // "short" claims one byte more than it has. The low 32 bits of the "4GiB" size are 100, the
    // true length, so a truncated size would go unnoticed. "nearly" claims 0xffffff9c, which with
    // the 100 bytes of "small" adds up to exactly 4 GiB.
    machine.files.insert({
        {u"small", {SMALL}},
        {u"large", {LARGE}},
        {u"empty", {}},
        {u"slow", {.contents = LARGE, .longest_read = 999}},
        {u"short", {.contents = LARGE, .claimed_size = 5001}},
        {u"4GiB", {.contents = SMALL, .claimed_size = 0x1'0000'0064}},
        {u"nearly", {.contents = SMALL, .claimed_size = 0xffff'ffff - 99}},
    });
    return machine;
}

Loaded load(const Firmware& firmware, uint32_t soft_limit = UINT32_MAX) {
    Loaded loaded{};
    // The 8 is the option's length in bytes: four UTF-16 units without the NUL.
    loaded.status = load_files_named_by_option(*firmware.loaded_image, u"dtb=", 8, soft_limit,
                                               UINT32_MAX, &loaded.address, &loaded.size);
    return loaded;
}

TEST(Files, AreNamedAnywhereInTheLoadOptions) {
    const std::string longest(255, 'n');
    // The option is matched with case, even inside a word, behind "--" or in quotes. A name ends
    // at a space, line feed or NUL, or after 255 units, and the search resumes there. Leading
    // separators are dropped and each later "/" becomes "\". Eleven bytes hold five units, so
    // "dtb=ab" yields "a".
    const struct {
        Machine machine;
        std::vector<std::string> names;
    } cases[] = {
        {{.load_options = u"quiet DTB=a dtb"}, {}},
        {{.load_options = u"dtb="}, {}},
        {{.load_options_size = 100}, {}}, // of a null pointer
        {{.load_options = u"dtb=ab", .load_options_size = 11}, {"a"}},
        {{.load_options = u"xdtb=a -- \"dtb=b\""}, {"a", "b\""}},
        {{.load_options = u"dtb=/\\/a//b\\c"}, {R"(a\\b\c)"}},
        {{.load_options = u"dtb= a dtb=//"}, {"", ""}},
        {{.load_options = u"dtb=a\tb\r\ndtb=dtb=c"}, {"a\tb\r", "dtb=c"}},
        {{.load_options = std::u16string(u"dtb=a\0dtb=b", 11)}, {"a", "b"}},
        {{.load_options = widen("dtb=/" + longest + "dtb=b")}, {longest, "b"}},
    };
    for (const auto& [machine, names] : cases) {
        SCOPED_TRACE(narrow(machine.load_options.value_or(u"null")));
        Firmware firmware(machine);
        Calls opened;
        for (const std::string& name : names) {
            // Empty files suffice, as the test is about the names that are opened.
            firmware.machine.files[widen(name)] = {};
            opened.push_back("Open " + name);
        }
        EXPECT_EQ(load(firmware).status, Status::success);
        EXPECT_EQ(firmware.calls_to({"Open "}), opened);
        // Without a name the firmware is not called at all, not even to open the volume.
        EXPECT_EQ(firmware.calls.empty(), names.empty());
    }
}

// A claim is made in whole pages and reused while there is room: 100 + 100 bytes fit one page and
// 5000 + 100 fit two. With 100 + 5000 the first page is outgrown, so a second claim is made and
// the contents move.
TEST(Files, LieBackToBack) {
    const struct {
        std::u16string options;
        Bytes contents;
        size_t claims;
    } cases[] = {
        {u"dtb=empty dtb=empty", {}, 0},
        {u"dtb=small dtb=empty dtb=small", SMALL + SMALL, 1},
        {u"dtb=small dtb=large", SMALL + LARGE, 2},
        {u"dtb=slow dtb=small", LARGE + SMALL, 1},
    };
    for (const auto& [options, contents, claims] : cases) {
        SCOPED_TRACE(narrow(options));
        const Firmware firmware(with_files({.load_options = options}));
        const Loaded loaded = load(firmware);
        ASSERT_EQ(loaded.status, Status::success);
        EXPECT_EQ(bytes_at(loaded.address, loaded.size), contents);
        // Address 0 stands for no contents, however many empty files were named.
        EXPECT_EQ(loaded.address == 0, contents.empty());
        EXPECT_EQ(firmware.calls_to({"AllocatePages"}).size(), claims);
        // One block is left even after a move, so the outgrown one was freed.
        EXPECT_EQ(firmware.held(), contents.empty() ? Names{} : Names{"files"});
    }
}

TEST(Files, AreAllLostWhenOneFails) {
    const char* const no_memory = "ERROR: Failed to allocate memory for files\n";
    const struct {
        std::u16string second;
        Status status;
        const char* complaint;
    } cases[] = {
        {u"no/such", Status::not_found, "ERROR: Failed to open file: no\\such\n"},
        {u"short", Status::device_error, "ERROR: Failed to read file\n"},
        {u"4GiB", Status::out_of_resources, no_memory},
        {u"nearly", Status::out_of_resources, no_memory}, // the total would wrap to 0
    };
    for (const auto& [second, status, complaint] : cases) {
        SCOPED_TRACE(narrow(second));
        // The first file is already in memory when the second fails, so there is something to
        // release.
        const Firmware firmware(with_files({.load_options = u"dtb=small dtb=" + second}));
        const Loaded loaded = load(firmware);
        EXPECT_EQ(loaded.status, status);
        // The results are written after complete success, so a caller never sees a half-loaded
        // block.
        EXPECT_EQ(loaded.address, UNTOUCHED);
        EXPECT_EQ(loaded.size, UNTOUCHED);
        EXPECT_EQ(firmware.complaints(), complaint);
        EXPECT_EQ(firmware.held(), Names{});
    }
}

TEST(Files, NeedAPlaceForBothResults) {
    // One result without the other would be of no use, so either null pointer is refused before
    // the empty image is looked at.
    uint32_t result = 0;
    EXPECT_EQ(load_files_named_by_option({}, u"a", 2, 0, 0, nullptr, &result),
              Status::invalid_parameter);
    EXPECT_EQ(load_files_named_by_option({}, u"a", 2, 0, 0, &result, nullptr),
              Status::invalid_parameter);
}

TEST(Files, PassTheSoftLimitOnlyForLackOfMemory) {
    // The limit of 0x50000000 is exclusive, while the firmware is given the last usable address.
    const std::string soft = "AllocatePages 1 up to 0x4fffffff";
    const std::string hard = "AllocatePages 1 up to 0xffffffff";
    // The answer applies to the claim below the soft limit. Lack of memory there leads to a second
    // try up to the hard limit; any other error is returned as it is.
    const struct {
        Status answer;
        Calls claims;
        Status status;
    } cases[] = {
        {Status::success, {soft}, Status::success},
        {Status::out_of_resources, {soft, hard}, Status::success},
        {Status::not_found, {soft}, Status::not_found},
    };
    for (const auto& [answer, claims, status] : cases) {
        const Firmware firmware(
            with_files({.load_options = u"dtb=small", .faults = {{soft, answer}}}));
        EXPECT_EQ(load(firmware, 0x5000'0000).status, status);
        EXPECT_EQ(firmware.calls_to({"AllocatePages"}), claims);
    }
}

} // namespace
