#include "tests/host/uefi/testing.h"

namespace {

TEST(SecureBoot, DecidesWhetherATreeFileIsTaken) {
    const std::string disabled = "EFI stub: Using DTB from command line\n";
    const std::string ignored = "EFI stub: ERROR: Ignoring DTB from command line.\n"
                                "EFI stub: Generating empty DTB\n";
    const std::string enabled = "EFI stub: UEFI Secure Boot is enabled.\n" + ignored;
    const std::string undetermined =
        "EFI stub: ERROR: Could not determine UEFI Secure Boot status.\n" + ignored;

    const Variable zero = {{0}}, one = {{1}}, two = {{2}}, too_long = {{1, 0}};
    const Variable lasting_one = {{1}, 7}, volatile_one = {{1}, 6};
    const struct {
        const char* what;
        std::map<std::u16string, Variable> variables;
        std::string messages;
    } cases[] = {
        {"no variables", {}, disabled},
        {"off", {{u"SecureBoot", zero}}, disabled},
        {"on", {{u"SecureBoot", one}}, enabled},
        {"any value is on", {{u"SecureBoot", two}, {u"SetupMode", zero}}, enabled},
        {"unreadable", {{u"SecureBoot", too_long}, {u"SetupMode", one}}, undetermined},
        {"setup mode", {{u"SecureBoot", one}, {u"SetupMode", one}}, disabled},
        {"only 1 is setup mode", {{u"SecureBoot", one}, {u"SetupMode", two}}, enabled},
        {"waived", {{u"SecureBoot", one}, {u"MokSBStateRT", volatile_one}}, disabled},
        {"a lasting waiver", {{u"SecureBoot", one}, {u"MokSBStateRT", lasting_one}}, enabled},
        {"only 1 waives", {{u"SecureBoot", one}, {u"MokSBStateRT", two}}, enabled},
        {"an unreadable waiver", {{u"SecureBoot", one}, {u"MokSBStateRT", too_long}}, enabled},
    };
    for (const auto& [what, variables, messages] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware({.load_options = u"-- xdtb=a",
                           .variables = variables,
                           .files = {{u"a", {tree_of_model("file")}}}});
        const Ending ending = boot(firmware);
        EXPECT_EQ(firmware.screen(), BANNER + messages + FAREWELL);
        EXPECT_EQ(property(ending.tree, "/", "model").has_value(), messages == disabled);
        EXPECT_EQ(firmware.calls_to({"Open"}).empty(), messages != disabled);
    }
}

TEST(SecureBoot, HasNothingToIgnoreWithoutTheOption) {
    Firmware firmware({.load_options = u"dtb DTB=a", .variables = {{u"SecureBoot", {{1}}}}});
    EXPECT_EQ(boot(firmware).status, Status::success);
    EXPECT_EQ(firmware.complaints(), "");
}

} // namespace
