// Damaged ERBC images: read, and run if the reader accepts them.
//
// An input that begins with the magic is the image itself. Few of those get far, so any other is source text
// for a sound image, followed by a "~" and the damage to do: triples of a 16-bit offset and a byte.
#include "runtime/base/byte_cursor.h"
#include "runtime/base/stack_guard.h"
#include "runtime/ek/exception.h"
#include "tests/fuzz/rosk/bounded_run.h"

namespace eskarn::ruby {
namespace {

RubyBytecode imageFrom(ek::string_view input) {
    if (input.starts_with("ERBC")) return {ek::vector<uint8_t>(input.begin(), input.end())};

    const ek::string_view source = input.substr(0, input.find('~'));
    const ek::string_view damage = input.substr(source.size() + 1);
    RubyBytecode image = RubyVM().compileScript(source, "fuzz");
    for (ek::ByteReader triples(damage.data(), damage.size()); triples.remaining() >= 3;) {
        const size_t offset = triples.read_le<uint16_t>() % image.bytes.size();
        image.bytes[offset] = triples.read_u8();
    }
    return image;
}

}  // namespace
}  // namespace eskarn::ruby

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::note_stack_base();
    try {
        eskarn::ruby::runBounded(eskarn::ruby::imageFrom({reinterpret_cast<const char*>(data), size}));
    } catch (const ek::exception&) {
    }
    return 0;
}
