// Loads this processor's slice of the universal kernel file on the EFI system partition.
#include "boot/firmware.h"
#include "boot/stage.h"
#include "kernel/core/loader/macho.h"

namespace boot {
namespace {

constexpr char16_t kKernelPath[] = u"\\kelmora";
constexpr uint32_t kKernelMemoryEnd = kKernelLoadAddress + (32 << 20);

// tools/machowrap ends the file with this, so that damage inside the code is noticed too.
struct __attribute__((packed)) ChecksumTrailer {
    static constexpr uint32_t kMagic = 0x4B434B45;  // "EKCK"

    uint32_t magic;
    uint32_t crc32;  // of everything before the trailer
};

[[noreturn]] void fail_damaged(const char* detail) {
    fail("the kernel file is damaged", detail);
}

// The kernel may rewrite the partition, so the firmware must not be left holding a file on it.
struct OpenFile {
    ~OpenFile() {
        if (file != nullptr) file->close(file);
    }
    efi::File* file = nullptr;
};

size_t size_of(efi::File* file) {
    uint64_t size = 0;
    if (file->set_position(file, efi::File::kEndPosition) != efi::kSuccess ||
        file->get_position(file, &size) != efi::kSuccess || file->set_position(file, 0) != efi::kSuccess) {
        fail("the kernel file cannot be read");
    }
    if (size < sizeof(ChecksumTrailer) || size > kKernelMemoryEnd - kKernelLoadAddress) {
        fail_damaged("impossible size");
    }
    return static_cast<size_t>(size);
}

void verify_checksum(const Scratch& file) {
    const size_t covered = file.size() - sizeof(ChecksumTrailer);
    const auto& trailer = *reinterpret_cast<const ChecksumTrailer*>(file.data() + covered);
    if (trailer.magic != ChecksumTrailer::kMagic) return;
    uint32_t crc = 0;
    services().calculate_crc32(file.data(), covered, &crc);
    if (crc != trailer.crc32) fail_damaged("wrong checksum");
}

// Gives the end of the kernel's memory.
uint32_t place_segments(const MachoImage& image) {
    uint32_t end = kKernelLoadAddress;
    for (const MachoSegment& segment : image) {
        if (segment.address < kKernelLoadAddress || segment.end() > kKernelMemoryEnd) {
            fail_damaged("a segment lies outside kernel memory");
        }
        if (segment.end() > end) end = segment.end();
    }
    if (end - kKernelLoadAddress < sizeof(ProbeBinaryHeader)) fail_damaged("no kernel header");
    if (!claim_memory(kKernelLoadAddress, end)) {
        fail("the firmware refuses the kernel's memory", "from 0x02000000");
    }
    for (const MachoSegment& segment : image) macho_copy_segment(image, segment, at(segment.address));
    return end;
}

ProbeBinaryHeader& install_kernel(const Scratch& file) {
    constexpr MachoArch kArch = kIs64Bit ? MachoArch::X86_64 : MachoArch::I386;
    MachoSlice slice;
    MachoImage image;
    if (const char* error = macho_select_slice({file.data(), file.size()}, kArch, slice)) fail_damaged(error);
    if (const char* error = macho_parse_image(slice, kArch, image)) fail_damaged(error);
    const uint32_t end = place_segments(image);

    auto& header = *at<ProbeBinaryHeader>(kKernelLoadAddress);
    if (header.magic != ProbeBinaryHeader::kMagic || header.version != ProbeBinaryHeader::kVersion ||
        header.entry < kKernelLoadAddress || header.entry >= end) {
        fail_damaged("no kernel header");
    }
    return header;
}

}  // namespace

ProbeBinaryHeader& load_kernel() {
    auto* volume = protocol_of<efi::FileSystem>(boot_partition());
    OpenFile root, kernel;
    if (volume == nullptr || volume->open_volume(volume, &root.file) != efi::kSuccess ||
        root.file->open(root.file, &kernel.file, kKernelPath, efi::File::kModeRead, 0) != efi::kSuccess) {
        fail("the kernel file is missing", "\\kelmora on the EFI system partition");
    }

    const Scratch file(size_of(kernel.file));
    size_t size = file.size();
    if (kernel.file->read(kernel.file, &size, file.data()) != efi::kSuccess || size != file.size()) {
        fail("the kernel file cannot be read");
    }
    verify_checksum(file);
    return install_kernel(file);
}

}  // namespace boot
