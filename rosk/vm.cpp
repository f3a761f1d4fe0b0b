// The facade: it forwards to the interpreter, and adds the files and the console.
#include "rosk/vm.h"

#include "rosk/machine/interpreter.h"
#include "runtime/base/console.h"
#include "runtime/base/file.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/stream.h"

namespace eskarn::ruby {
namespace {

// Fills a string or a vector of bytes. A path that holds a NUL names no file, as for the streams.
template <typename Bytes>
bool readFile(const ek::string& path, Bytes& bytes) {
    void* data = nullptr;
    size_t size = 0;
    if (path.view().contains('\0') || !ekfs_read_entire_file(path.c_str(), &data, &size)) return false;
    const bool fits = bytes.try_resize(size);
    if (fits && size != 0) memcpy(bytes.data(), data, size);
    free(data);
    return fits;
}

// The volume sees the bytes only at the close, so that is where a full or read-only one shows.
void writeImage(const RubyBytecode& image, const ek::string& path) {
    std::ofstream file(path, std::ios::binary);
    if (!file.is_open()) fail("unable to open bytecode output file: " + path);
    if (!file.write(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size()) || !file.close()) {
        fail("unable to write bytecode output file: " + path);
    }
}

}  // namespace

ek::shared_ptr<RubyFunctionHandle> makeScriptFunction(const ek::string& name, int32_t functionIndex,
                                                      const ek::shared_ptr<Program>& program) {
    auto handle = ek::make_shared<RubyFunctionHandle>();
    handle->functionIndex = functionIndex;
    handle->program = program;
    handle->name = name;
    return handle;
}

// A script chooses the texts, so there may be no room for them.
RubyResult RubyResult::failure(ek::string_view message, ek::string_view detail) noexcept {
    RubyResult result;
    if (!result.error.try_append(message) || !result.error.try_append(detail)) {
        result.error = "out of memory while reporting an error";
    }
    return result;
}

RubyVM::RubyVM() : impl(ek::make_unique<Impl>()) {
    impl->owner = this;
}

RubyVM::~RubyVM() = default;

RubyVM::RubyVM(RubyVM&& other) noexcept {
    *this = ek::move(other);
}

RubyVM& RubyVM::operator=(RubyVM&& other) noexcept {
    if (this != &other) impl = ek::move(other.impl);
    if (impl) impl->owner = this;
    return *this;
}

void RubyVM::bindFunction(const ek::string& name, NativeFunction callback) {
    impl->bindFunction(name, ek::move(callback));
}

void RubyVM::setGlobal(const ek::string& name, const RubyValue& value) {
    impl->setGlobal(name, value);
}

bool RubyVM::getGlobal(const ek::string& name, RubyValue& value) const {
    return impl->getGlobal(name, value);
}

RubyBytecode RubyVM::compileScript(const ek::string& source, const ek::string& chunkName) {
    return Impl::compileScript(source, chunkName);
}

bool RubyVM::writeBytecodeFile(const ek::string& source, const ek::string& outputPath,
                               const ek::string& chunkName, ek::string* error) {
    try {
        writeImage(compileScript(source, chunkName), outputPath);
        return true;
    } catch (const ek::exception& failure) {
        if (error) *error = failure.what();
        return false;
    }
}

RubyResult RubyVM::runScriptString(const ek::string& source, const ek::string& chunkName) {
    try {
        return runBytecode(compileScript(source, chunkName));
    } catch (const ek::exception& error) {
        return RubyResult::failure(error.what());
    }
}

RubyResult RubyVM::runScriptFile(const ek::string& path) {
    ek::string source;
    if (!readFile(path, source)) return RubyResult::failure("unable to open script file: ", path);
    return runScriptString(source, path);
}

RubyResult RubyVM::runBytecode(const RubyBytecode& bytecode) {
    return impl->runBytecode(bytecode);
}

RubyResult RubyVM::runBytecodeFile(const ek::string& path) {
    RubyBytecode bytecode;
    if (!readFile(path, bytecode.bytes)) return RubyResult::failure("unable to open bytecode file: ", path);
    return runBytecode(bytecode);
}

void writeEskarnBootText(ek::string_view text) {
    ek_lua_write(text.data(), text.size());
}

}  // namespace eskarn::ruby
