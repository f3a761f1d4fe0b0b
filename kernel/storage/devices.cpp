// Looking devices up, and their names.
#include "kernel/storage/devices.h"

#include "kernel/storage/volume.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/digits.h"

// Holds the device list that a scan fills and answers lookups in it. storage_scan_for_device
// brings the list up to date first, while the other two finders search it as it stands. Names are
// turned into printable text only for display.
constinit DeviceList gStorageDevices;
constinit bool gStorageScanValid = false;
constinit uint32_t gCurrentDeviceId = kNoDevice;

// Valid ids run from 1 to the size of the list, so 0 and kNoDevice both give null.
StorageDevice* storage_find_device_by_id(uint32_t id) {
    return id >= 1 && id <= gStorageDevices.size() ? &gStorageDevices[id - 1] : nullptr;
}

StorageDevice* storage_scan_for_device(uint32_t id) {
    return storage_ensure_scanned() ? storage_find_device_by_id(id) : nullptr;
}

StorageDevice* storage_find_whole_disk_device(uint8_t drive) {
    for (StorageDevice& device : gStorageDevices) {
        if (device.extent.drive == drive && device.is_whole_disk()) return &device;
    }
    return nullptr;
}

void storage_format_device_name(const char* name, const char* fallback, DeviceDisplayName& out) {
    constexpr uint8_t kDelete = 0x7F;
    constexpr size_t kEscapeLength = 4;
    static_assert(kDeviceNameLength * kEscapeLength < sizeof out);

    size_t length = 0;
    for (size_t i = 0; name && i < kDeviceNameLength && name[i] != '\0'; ++i) {
        // Unsigned, so that bytes from 0x80 up are copied unchanged; as a signed char they would
        // compare below a space and be escaped. A line feed becomes the four characters \x0A.
        const auto byte = static_cast<uint8_t>(name[i]);
        if (byte < ' ' || byte == kDelete) {
            snprintf(out + length, kEscapeLength + 1, "\\x%s", ek::Digits::upper_hex(byte, 2).c_str());
            length += kEscapeLength;
        } else {
            out[length++] = name[i];
        }
    }
    out[length] = '\0';
    if (length == 0 && fallback) snprintf(out, sizeof out, "%s", fallback);
}

FilesystemKind storage_classify_detected_type(const StorageDevice& device, FilesystemKind kind) {
    return kind == FilesystemKind::Ekfs32 && device.is_legacy_volume() ? FilesystemKind::Ekfs32Legacy : kind;
}
