#include "uefi/console/keyboard.h"

#include "uefi/firmware/system_table.h"

namespace {

constexpr uint64_t TIMER_TICKS_PER_MICROSECOND = 10;

Status await_with_timer(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input, Event timer, uint32_t microseconds,
                        EFI_INPUT_KEY& key) {
    Status status =
        boot_services().SetTimer(timer, TimerRelative, microseconds * TIMER_TICKS_PER_MICROSECOND);
    if (failed(status)) return status;

    Event events[] = {input->WaitForKey, timer};
    uint32_t index = 0;
    status = boot_services().WaitForEvent(2, events, &index);
    if (failed(status)) return status;

    return index == 0 ? input->ReadKeyStroke(input, &key) : Status::timeout;
}

} // namespace

Status await_keystroke_or_timer(uint32_t microseconds, EFI_INPUT_KEY& key) {
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = firmware_system_table->ConIn;
    if (input == nullptr) return Status::unsupported;

    Event timer = nullptr;
    Status status = boot_services().CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
    if (failed(status)) return status;

    status = await_with_timer(input, timer, microseconds, key);
    ignore(boot_services().CloseEvent(timer));
    return status;
}
