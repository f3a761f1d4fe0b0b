// The firmware as the rest of the boot stage uses it.
#pragma once

#include "boot/efi.h"

namespace boot {

void attach_firmware(efi::Handle image, efi::SystemTable* system);
efi::SystemTable& system_table();
efi::BootServices& services();

// The partition that the boot stage was started from.
efi::Handle boot_partition();

// Says why the system cannot start, waits for a key and goes back to the firmware.
[[noreturn]] void fail(const char* reason, const char* detail = nullptr);

// Null when the handle does not have it.
template <typename Protocol>
Protocol* protocol_of(efi::Handle handle) {
    void* protocol = nullptr;
    if (services().handle_protocol(handle, &Protocol::kGuid, &protocol) != efi::kSuccess) return nullptr;
    return static_cast<Protocol*>(protocol);
}

// The handles that have a protocol, or all handles for null.
class Handles {
public:
    explicit Handles(const efi::Guid* protocol);
    ~Handles();
    Handles(const Handles&) = delete;

    efi::Handle* begin() const { return handles_; }
    efi::Handle* end() const { return handles_ + count_; }

private:
    efi::Handle* handles_ = nullptr;
    size_t count_ = 0;
};

// Takes the pages that cover [start, end) from the firmware for good. They may hold code.
bool claim_memory(uint64_t start, uint64_t end);

// Takes whole pages for good, wherever they are free below 4 GiB.
uint32_t claim_low_memory(size_t bytes);

// Pages that go back to the firmware at the end of their scope.
class Scratch {
public:
    explicit Scratch(size_t size) : address_(claim_low_memory(size)), size_(size) {}
    ~Scratch();
    Scratch(const Scratch&) = delete;

    uint8_t* data() const;
    size_t size() const { return size_; }

private:
    uint32_t address_;
    size_t size_;
};

// The firmware maps memory one to one.
template <typename T = uint8_t>
T* at(uint32_t address) {
    return reinterpret_cast<T*>(uintptr_t{address});
}

}  // namespace boot
