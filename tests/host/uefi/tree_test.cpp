// Where the kernel's tree comes from, and what becomes of a bad one.
#include "tests/host/uefi/testing.h"
#include "tests/support/support.h"
#include "tests/support/trees.h"

namespace {

const std::string NO_TREE = "ERROR: Unable to construct new device tree.\n"
                            "ERROR: Failed to update FDT and exit boot services\n";

// The load options name the one file "a" as the tree. They are also the kernel's command line, so
// the tree handed on has bootargs "dtb=a".
Machine with_tree_file(const Bytes& tree) {
    return {.load_options = u"dtb=a", .files = {{u"a", {tree}}}};
}

// With the properties in order of their names, and without those that hold addresses.
std::string source_of(const Bytes& tree) {
    // A pipe would hide a failure of dtc behind the status of grep. With && it reaches must_run,
    // which throws.
    return must_run("dtc --quiet --sort -I dtb -O dts " + write_scratch("kernel.dtb", tree) +
                    " >kernel.dts && grep -v varnox,uefi- kernel.dts");
}

void expect_tree(const Machine& machine, const std::string& source) {
    Firmware firmware(machine);
    const Bytes tree = boot(firmware).tree;
    // On a complaint this returns before the tree is looked at, since there may be none to read.
    ASSERT_EQ(firmware.complaints(), "");
    EXPECT_EQ(source_of(tree), source_of(compile_tree(source)));
    // In a packed tree the strings come last with no free space behind them, so their end has to
    // be the end of the whole.
    EXPECT_EQ(tree.size(), fdt_off_dt_strings(tree.data()) + fdt_size_dt_strings(tree.data()))
        << "it is not packed";
}

TEST(KernelTree, IsGeneratedIfThereIsNone) {
    expect_tree({}, "/ { #address-cells = <2>; #size-cells = <2>; chosen { }; };");
}

TEST(KernelTree, KeepsWhatTheStubDoesNotWrite) {
    // No command line and no RAM disk are given, so the old bootargs and initrd-start have to
    // survive. The mmap-size line is dropped by source_of on both sides.
    const std::string source = R"(/ { a { b = <1>; };
        chosen { bootargs = "old"; varnox,initrd-start = <5>; varnox,uefi-mmap-size = "?"; }; };)";
    expect_tree({.tables = {{"tree", compile_tree(source)}}}, source);
}

TEST(KernelTree, LosesItsReservationsInAnyValidLayout) {
    const std::string root = R"(/ { empty; a { b = <1>; }; chosen { bootargs = "old"; }; };)";
    const Bytes tree =
        compile_tree("/memreserve/ 0 1; /memreserve/ 0x1000 2; /memreserve/ 0x2000 3;" + root);
    Bytes with_nops = tree;
    // NOP tokens overwrite the property in place, so an offset found in `tree` holds in the copy
    // as well.
    fdt_nop_property(with_nops.data(), fdt_path_offset(tree.data(), "/chosen"), "bootargs");

    // The last case claims exactly 2 MiB, which is still accepted; IsNotBuiltFromABadFile claims
    // one byte more.
    const std::pair<const char*, Bytes> cases[] = {
        {"as compiled", tree},
        {"with bytes behind it", tree + noise(5000)},
        {"with NOP tokens", with_nops},
        {"blocks reversed", with_blocks_reversed(tree)},
        {"structure aligned to a word only", with_block_moved(tree, STRUCTURE_OFFSET, 4)},
        {"reservations aligned to a word only", with_block_moved(tree, RESERVATIONS_OFFSET, 4)},
        {"version 16", with_word(tree, VERSION, 16)},
        {"padded to 2 MiB", with_word(tree + Bytes(2 * MIB), TOTAL_SIZE, 2 * MIB)},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        // dtc merges the second root node into the first, so the old bootargs give way to the
        // command line. The expected source has no /memreserve/ lines, as the reservations must be
        // gone.
        expect_tree(with_tree_file(file), root + R"(/ { chosen { bootargs = "dtb=a"; }; };)");
    }
}

TEST(KernelTree, ComesFromAFileOrElseFromTheFirmware) {
    const std::string ignored =
        "EFI stub: ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n"
        "EFI stub: Generating empty DTB\n";
    const struct {
        Bytes file;
        Bytes table;
        std::optional<Bytes> model;
        std::string messages;
    } cases[] = {
        {tree_of_model("file"), noise(64), c_string("file"),
         "EFI stub: Using DTB from command line\n"},
        {{},
         tree_of_model("table"),
         c_string("table"),
         "EFI stub: Using DTB from configuration table\n"},
        {{}, noise(64), std::nullopt, ignored},
        {{}, with_word(tree_of_model("table"), VERSION, 1), std::nullopt, ignored},
        {{}, with_word(tree_of_model("table"), STRUCTURE_OFFSET, 0x1000), std::nullopt, ignored},
    };
    for (const auto& [file, table, model, messages] : cases) {
        // The command line names the file in all five cases. If the file is empty, the firmware's
        // table is tried next.
        Machine machine = with_tree_file(file);
        machine.tables = {{"tree", table}};
        Firmware firmware(machine);
        EXPECT_EQ(property(boot(firmware).tree, "/", "model"), model) << messages;
        EXPECT_EQ(firmware.screen(), BANNER + messages + FAREWELL);
        // The firmware's own table must keep its bytes, whether it was used or ignored.
        EXPECT_EQ(bytes_at(address_of(firmware.find_table("tree")), table.size()), table);
    }
}

TEST(KernelTree, IsNotBuiltFromABadFile) {
    const Bytes tree = tree_of_model("model");
    const auto size = static_cast<uint32_t>(tree.size());
    // Where the length of the root's first property lies: 4 bytes of node token, 4 of empty name
    // and 4 of property token come before it.
    const size_t model_length = fdt_off_dt_struct(tree.data()) + 12;
    const Bytes reversed = with_blocks_reversed(tree);
    const Bytes two_nodes = compile_tree("/ { chosen { }; last { }; };");
    const size_t last_node =
        fdt_off_dt_struct(two_nodes.data()) + fdt_path_offset(two_nodes.data(), "/last");
    // A length of -12 takes a walk from the end of the property's 12-byte head back to its own
    // token, and so round in a circle. A length of -1 is rounded up to a word and acts like 0. The
    // 7 is no token of the format, and it replaces the one that opens /last.
    const struct {
        const char* what;
        Bytes file;
        const char* complaint = "";
    } cases[] = {
        {"no tree", noise(64), "ERROR: Device Tree header not valid!\n"},
        {"only the magic", {0xd0, 0x0d, 0xfe, 0xed}, "ERROR: Device Tree header not valid!\n"},
        {"a good magic and a bad version", with_word(tree, VERSION, 1),
         "ERROR: Device Tree header not valid!\n"},
        {"a byte short", {tree.begin(), tree.end() - 1}, "ERROR: Truncated device tree! foo!\n"},
        {"too large", tree_of_model(std::string(2 * MIB, 'm'))},
        {"too large, if only by padding",
         with_word(reversed + Bytes(2 * MIB), TOTAL_SIZE, 2 * MIB + 1)},
        {"no room for /chosen", tree_of_model(std::string(2 * MIB - size, 'm'))},
        {"no room for its properties", tree_of_model(std::string(2 * MIB - size - 100, 'm'))},
        {"a damaged token behind /chosen", with_word(two_nodes, last_node, 7)},
        {"a negative length that leads on", with_word(compile_tree("/ { a; };"), model_length, -1)},
        {"structure at an odd offset", with_block_moved(tree, STRUCTURE_OFFSET, 1)},
        {"structure between two words", with_block_moved(tree, STRUCTURE_OFFSET, 2)},
        {"reservations at an odd offset", with_block_moved(tree, RESERVATIONS_OFFSET, 1)},
        {"reservations between two words", with_block_moved(tree, RESERVATIONS_OFFSET, 2)},

        // Found by the fuzzer
        {"reservations without an end", with_word(reversed, reversed.size() - 4, 1)},
        {"a property that leads back to itself", with_word(tree, model_length, -12)},
    };
    for (const auto& [what, file, complaint] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware(with_tree_file(file));
        EXPECT_EQ(boot(firmware).status, Status::load_error);
        // Some files earn a complaint of their own before NO_TREE; the rest are refused with
        // NO_TREE alone.
        EXPECT_EQ(firmware.complaints(), complaint + NO_TREE);
    }
}

// The command line and the RAM disk's properties may not fit where a later, smaller one would.
TEST(KernelTree, IsWholeOrNotBuiltAtAll) {
    const size_t longest_model = 2 * MIB - tree_of_model("").size();
    std::set<Status> endings;
    // The command line alone takes over 400 bytes, so the smallest rooms fail and those near 800
    // succeed. Steps of 8 bytes move the point of failure through the properties being written.
    for (size_t room = 0; room < 800; room += 8) {
        SCOPED_TRACE(std::to_string(room) + " bytes to spare");
        Firmware firmware(
            {.load_options = std::u16string(400, u'a'),
             .tables = {{"tree", tree_of_model(std::string(longest_model - room, 'm'))}},
             .ramdisk = noise(10)});
        const Ending ending = boot(firmware);
        endings.insert(ending.status);
        EXPECT_EQ(firmware.complaints(), failed(ending.status) ? NO_TREE : "");
        if (failed(ending.status)) continue;

        for (const char* name : {"bootargs", "varnox,initrd-start", "varnox,initrd-end"})
            EXPECT_TRUE(property(ending.tree, "/chosen", name)) << name;
    }
    // Both endings must have occurred, or the loop did not cross the limit and showed nothing.
    EXPECT_EQ(endings, (std::set{Status::success, Status::load_error}));
}

} // namespace
