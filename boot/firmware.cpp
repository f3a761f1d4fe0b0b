// Access to the firmware's tables, its memory and its console.
#include "boot/firmware.h"

namespace boot {
namespace {

// The top bit marks a status as an error; with a 64-bit Status this is 0x8000000000000001.
constexpr efi::Status kLoadError = efi::Status{1} << (8 * sizeof(efi::Status) - 1) | 1;

// Both stay null until attach_firmware, which must run before anything that calls the firmware.
efi::Handle gImage;
efi::SystemTable* gSystem;

// Rounds up: 1 and 4096 bytes give 1 page, 4097 give 2.
size_t pages_for(uint64_t bytes) {
    return static_cast<size_t>((bytes + efi::kPageBytes - 1) / efi::kPageBytes);
}

void print(const char* text) {
    for (; *text != 0; ++text) {
        const char16_t wide[] = {static_cast<char16_t>(*text), 0};
        gSystem->output->output_string(gSystem->output, wide);
    }
}

}  // namespace

void attach_firmware(efi::Handle image, efi::SystemTable* system) {
    gImage = image;
    gSystem = system;
}

efi::SystemTable& system_table() {
    return *gSystem;
}

efi::BootServices& services() {
    return *gSystem->boot_services;
}

efi::Handle boot_partition() {
    return protocol_of<efi::LoadedImage>(gImage)->device;
}

void fail(const char* reason, const char* detail) {
    print("\r\nKelmora OS cannot start: ");
    print(reason);
    if (detail != nullptr) {
        print(" (");
        print(detail);
        print(")");
    }
    print(".\r\nPress a key to return to the firmware.\r\n");

    size_t index;
    efi::InputKey key;
    services().wait_for_event(1, &gSystem->input->key_waiting, &index);
    // Takes the key out of the queue, so that the firmware does not act on it after the exit.
    gSystem->input->read_key_stroke(gSystem->input, &key);
    // A successful exit does not come back; the loop keeps fail from returning to callers that
    // have no result to give.
    for (;;) services().exit(gImage, kLoadError, 0, nullptr);
}

Handles::Handles(const efi::Guid* protocol) {
    const auto search = protocol != nullptr ? efi::HandleSearch::ByProtocol : efi::HandleSearch::All;
    // A failed search, also one that finds nothing, leaves the list empty and nothing for the
    // destructor to free.
    if (services().locate_handle_buffer(search, protocol, nullptr, &count_, &handles_) != efi::kSuccess) {
        handles_ = nullptr;
        count_ = 0;
    }
}

Handles::~Handles() {
    if (handles_ != nullptr) services().free_pool(handles_);
}

bool claim_memory(uint64_t start, uint64_t end) {
    // Rounded down before the size is taken: 0x1800 to 0x2100 becomes 0x1100 bytes from 0x1000, so
    // 2 pages. The unrounded 0x900 bytes would give 1 page and leave out the end.
    start -= start % efi::kPageBytes;
    return services().allocate_pages(efi::Placement::Exactly, efi::MemoryType::LoaderCode,
                                     pages_for(end - start), &start) == efi::kSuccess;
}

uint32_t claim_low_memory(size_t bytes) {
    // The limit going in and the address coming out, which therefore fits the 32-bit cast.
    uint64_t address = UINT32_MAX;
    if (services().allocate_pages(efi::Placement::AtOrBelow, efi::MemoryType::LoaderCode, pages_for(bytes),
                                  &address) != efi::kSuccess) {
        fail("the machine has too little memory");
    }
    return static_cast<uint32_t>(address);
}

Scratch::~Scratch() {
    services().free_pages(address_, pages_for(size_));
}

uint8_t* Scratch::data() const {
    return at(address_);
}

}  // namespace boot
