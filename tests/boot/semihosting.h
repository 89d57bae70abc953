// How a test program reaches the host on any of QEMU's machines (Semihosting for AArch32).
#pragma once

#include <cstdint>

enum class HostCall : uint32_t {
    open = 0x01,
    write_text = 0x04,
    read = 0x06,
    exit = 0x20,
};

inline uint32_t call_host(HostCall call, const void* argument) {
    register auto result asm("r0") = static_cast<uint32_t>(call);
    register const void* block asm("r1") = argument;
    asm volatile("svc 0x123456" : "+r"(result) : "r"(block) : "lr", "memory");
    return result;
}

[[noreturn]] inline void end_qemu(uint32_t status) {
    constexpr uint32_t APPLICATION_EXIT = 0x20026;
    const uint32_t block[] = {APPLICATION_EXIT, status};
    call_host(HostCall::exit, block);
    __builtin_unreachable();
}
