/*
 * Runs QEMU and turns its console output into something tests can check. run_qemu cleans the text,
 * echoes it and parses the kernel's report out of it, and throws if the machine hangs. boot builds
 * on that and also demands the passing verdict and the right checksum, so its callers need to
 * check only what is particular to them.
 */
#include "tests/boot/harness/qemu.h"

#include "tests/boot/protocol.h"

#include <iostream>
#include <regex>
#include <sstream>

namespace {

constexpr char QEMU[] = "timeout --foreground 120 qemu-system-arm -nic none -display none"
                        " -monitor none -serial stdio -semihosting -no-reboot";
// The status with which timeout itself exits when the 120 seconds are up.
constexpr int TIMED_OUT = 124;

// Firmware writes for a terminal. This keeps the words.
std::string plain_text(const std::string& output) {
    const std::regex terminal_codes("\x1b(\\[[0-9;=?]*[A-Za-z]|[78])|\r");
    std::istringstream lines(std::regex_replace(output, terminal_codes, ""));
    std::string text;
    for (std::string line; getline(lines, line);)
        if (!line.empty()) text += line + '\n';
    return text;
}

std::map<std::string, std::string> parse_report(const std::string& console) {
    // The lazy group leaves the spaces that pad a name out of the key. If a name occurs twice, the
    // later value wins.
    const std::regex entry(REPORT_PREFIX + std::string("(.*?) *") + REPORT_SEPARATOR + "(.*)");
    std::map<std::string, std::string> report;
    for (std::sregex_iterator match(console.begin(), console.end(), entry), end; match != end;
         ++match)
        report[match->str(1)] = match->str(2);
    return report;
}

} // namespace

Outputs run_qemu(const Options& options) {
    std::cout << "$ " << QEMU << options << std::endl;
    const CommandResult result = run_command(QEMU + options);
    const std::string console = plain_text(result.output);
    std::cout << console << std::flush;

    if (result.status == TIMED_OUT) throw std::runtime_error("the machine hangs");
    return {result.status, console, parse_report(console)};
}

Outputs boot(const TestImage& image, const Options& options) {
    Outputs outputs = run_qemu(options);
    if (outputs.status != VERDICT_PASSED)
        throw std::runtime_error("QEMU ended with status " + std::to_string(outputs.status) +
                                 ", not with the kernel's good verdict");
    // A missing entry reads as an empty string, so a report without a checksum fails here too.
    if (outputs.report["checksum"] != hex(image.kernel_checksum))
        throw std::runtime_error("the kernel's checksum should be " + hex(image.kernel_checksum));
    return outputs;
}

bool console_shows(const Outputs& outputs, const std::string& lines) {
    // The added line breaks make only whole lines match: "ready" is not found in "not ready".
    // plain_text has dropped blank lines, so `lines` must hold none.
    return ('\n' + outputs.console).find('\n' + lines + '\n') != std::string::npos;
}

std::string hex(ByteView bytes) {
    std::string text;
    // Cuts off "0x" and six leading zeros: 5 becomes "0x00000005" and then "05".
    for (const uint8_t byte : bytes)
        text += hex(byte).substr(8);
    return text;
}
