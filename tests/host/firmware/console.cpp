// The text console, and the timer that goes with waiting for a key.
#include "tests/host/firmware/firmware.h"

#include <algorithm>

namespace {

// An event is known by its address alone.
char key_event;
char timer_event;

Status OutputString(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const char16_t* text) {
    require(self == firmware().system_table->ConOut, "a write to another console");
    return firmware().serve("OutputString", [&] {
        firmware().console_writes.emplace_back(text);
        ++firmware().memory.map_key; // a console may allocate, to scroll for one
        return Status::success;
    });
}

Status ReadKeyStroke(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key) {
    require(self == firmware().system_table->ConIn, "a read from another console");
    return firmware().serve("ReadKeyStroke", [&] {
        require(firmware().machine.keyboard == Keyboard::pressed, "a read without a key");
        *key = {0, u'k'};
        return Status::success;
    });
}

Status CreateEvent(uint32_t type, uint32_t /*level*/, void (*notify)(Event, void*), void*,
                   Event* event) {
    return firmware().serve("CreateEvent", [&] {
        require(type == 0x8000'0000 && notify == nullptr, "an event that is no plain timer");
        *event = &timer_event;
        require(firmware().open_objects.emplace(*event, "timer").second, "a second timer");
        return Status::success;
    });
}

Status SetTimer(Event event, TimerDelay type, uint64_t ticks) {
    require(type == TimerRelative, "a timer that does not fire just once");
    require(firmware().open_objects.contains(event), "SetTimer without a timer");
    return firmware().note_call("SetTimer " + std::to_string(ticks));
}

Status WaitForEvent(uint32_t count, Event* events, uint32_t* index) {
    return firmware().serve("WaitForEvent", [&] {
        for (Event event : std::span(events, count))
            require(event == &key_event || event == &timer_event, "a wait for what is no event");
        const bool has_key = firmware().machine.keyboard == Keyboard::pressed;
        const Event* first = std::find(events, events + count, has_key ? &key_event : &timer_event);
        *index = static_cast<uint32_t>(first - events);
        require(*index < count, "a wait that misses its event");
        return Status::success;
    });
}

Status CloseEvent(Event event) {
    require(firmware().open_objects.erase(event) == 1, "CloseEvent of something that is not open");
    return firmware().note_call("CloseEvent");
}

Status Stall(uint32_t microseconds) {
    return firmware().note_call("Stall " + std::to_string(microseconds));
}

} // namespace

void add_console(Firmware& firmware) {
    static EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL output = {.OutputString = OutputString};
    static EFI_SIMPLE_TEXT_INPUT_PROTOCOL input = {.ReadKeyStroke = ReadKeyStroke,
                                                   .WaitForKey = &key_event};
    SystemTable& system = *firmware.system_table;
    system.ConOut = &output;
    system.ConIn = firmware.machine.keyboard == Keyboard::absent ? nullptr : &input;

    system.BootServices->CreateEvent = CreateEvent;
    system.BootServices->SetTimer = SetTimer;
    system.BootServices->WaitForEvent = WaitForEvent;
    system.BootServices->CloseEvent = CloseEvent;
    system.BootServices->Stall = Stall;
}
