#include "tests/host/firmware/samples.h"

#include "lib/address.h"

#include <libfdt.h>

Machine full_machine() {
    const Bytes event = agile_event(5, noise(7));
    return {
        .tables = {{"tree", tree_of_model("firmware")},
                   seed_table(noise(16)),
                   properties_table(0),
                   runtime_properties_table(0x3fff),
                   final_events_table(1, event)},
        .variables = {{u"SecureBoot", {{1}}}, {u"SetupMode", {{0}}}, {u"MokSBStateRT", {{1}}}},
        .files = {{u"board.dtb", {tree_of_model("file")}}, {u"padding", {Bytes(5000)}}},
        .ramdisk = noise(5000),
        .keyboard = Keyboard::pressed,
        .adapters = {{.modes = {graphics_mode(640, 480, BGR),
                                graphics_mode(800, 600, BIT_MASK, MASKS_565)},
                      .shows_console = true}},
        .pci = {{"bridge", 1, 0x0604, 0x0007}},
        .generator = Generator::raw,
        .tpm_logs = {{EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, log_of({legacy_event(5, noise(3))})},
                     {EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log_of({header_event(), event})}},
    };
}

Bytes tree_of_model(const std::string& model) {
    Bytes tree(256 + model.size());
    fdt_create_empty_tree(tree.data(), static_cast<int>(tree.size()));
    fdt_setprop(tree.data(), 0, "model", model.c_str(), static_cast<int>(model.size() + 1));
    fdt_pack(tree.data());
    tree.resize(fdt_totalsize(tree.data()));
    return tree;
}

Bytes with_blocks_reversed(const Bytes& tree) {
    Bytes reversed(tree.begin(), tree.begin() + sizeof(fdt_header));
    const auto append = [&](uint32_t start, uint32_t end) {
        const auto offset = round_up(static_cast<uint32_t>(reversed.size()), 8);
        reversed.resize(offset);
        reversed.insert(reversed.end(), tree.begin() + start, tree.begin() + end);
        return offset;
    };
    const void* old = tree.data();
    const uint32_t strings = append(fdt_off_dt_strings(old), fdt_totalsize(old));
    const uint32_t structure = append(fdt_off_dt_struct(old), fdt_off_dt_strings(old));
    const uint32_t reservations = append(fdt_off_mem_rsvmap(old), fdt_off_dt_struct(old));

    fdt_set_off_dt_strings(reversed.data(), strings);
    fdt_set_off_dt_struct(reversed.data(), structure);
    fdt_set_off_mem_rsvmap(reversed.data(), reservations);
    fdt_set_totalsize(reversed.data(), static_cast<uint32_t>(reversed.size()));
    return reversed;
}

Table seed_table(const Bytes& seed) {
    return {"seed", le32(seed.size()) + seed};
}

Table properties_table(uint64_t memory_protection) {
    return {"properties", le32(0x1'0000) + le32(16) + le64(memory_protection)};
}

Table runtime_properties_table(uint32_t supported_services) {
    return {"runtime properties", le16(1) + le16(8) + le32(supported_services)};
}

Table final_events_table(uint64_t count, const Bytes& events) {
    return {"final events", le64(1) + le64(count) + events};
}

GraphicsModeInformation graphics_mode(uint32_t width, uint32_t height, int32_t format,
                                      PixelMasks masks) {
    return {0, width, height, GraphicsPixelFormat{format}, masks, width};
}

Bytes legacy_event(uint32_t type, const Bytes& data) {
    return le32(0) + le32(type) + Bytes(20) + le32(data.size()) + data;
}

Bytes header_event() {
    constexpr uint32_t EV_NO_ACTION = 3;
    const Bytes class_and_versions = le32(0) + Bytes{0, 2, 0, 1};
    const Bytes algorithms = le32(2) + le16(SHA_1) + le16(20) + le16(SHA_256) + le16(32);
    const Bytes no_vendor_info = {0};
    return legacy_event(EV_NO_ACTION, c_string("Spec ID Event03") + class_and_versions +
                                          algorithms + no_vendor_info);
}

Bytes agile_event(uint32_t type, const Bytes& data, const std::vector<uint16_t>& algorithms) {
    const std::map<uint16_t, size_t> digest_sizes = {{SHA_1, 20}, {SHA_256, 32}, {SHA_384, 48}};
    Bytes event = le32(7) + le32(type) + le32(algorithms.size());
    for (const uint16_t algorithm : algorithms)
        event = event + le16(algorithm) + noise(digest_sizes.at(algorithm));
    return event + le32(data.size()) + data;
}

TpmLog log_of(const std::vector<Bytes>& events) {
    TpmLog log;
    for (const Bytes& event : events)
        log = {log.events + event, log.events.size()};
    return log;
}
