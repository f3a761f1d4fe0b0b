// io.open and the table of methods that it returns.
//
// Every write hands the whole file to the kernel, so a handle that is never closed loses nothing.
#include "runtime/ek/stream.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

using ek::io::ios;

// Shared by the three methods; the file closes with the last of them.
struct FileHandle {
    FileHandle(const ek::string& path, ios::openmode openMode) : stream(path, openMode), mode(openMode) {}

    bool allows(ios::openmode direction) const { return stream.is_open() && (mode & direction) != 0; }

    ek::io::fstream stream;
    ios::openmode mode;
};

// Only the presence of the letters r, w, a and + matters.
ios::openmode parseMode(ek::string_view letters) {
    const bool writes = letters.find_first_of("wa+") != ek::string_view::npos;
    const bool reads = !writes || letters.find_first_of("r+") != ek::string_view::npos;
    const ios::openmode start = letters.contains('a') ? ios::app : letters.contains('w') ? ios::trunc : 0;
    return ios::binary | (reads ? ios::in : 0) | (writes ? ios::out : 0) | start;
}

Variable fileReadFunction(FileHandle& file, Arguments args) {
    if (!file.allows(ios::in)) return Variable();
    if (!args.empty() && args[0].isString() && args[0].text() == "*a") {
        ek::io::ostringstream rest;
        rest << file.stream.rdbuf();
        return stringValue(rest.str());
    }
    ek::string line;
    return file.stream.getline_into(line) ? stringValue(line) : Variable();
}

Variable fileWriteFunction(FileHandle& file, Arguments args) {
    require(!args.empty(), "file['write'] requires a valid file handle and at least one value");
    require(file.allows(ios::out), "file['write'] requires a writable file handle");
    ek::string text;
    for (const Variable& value : args) appendVariableStringFast(text, value);
    return Variable(file.stream.write(text.data(), text.size()) && file.stream.flush());
}

Variable fileCloseFunction(FileHandle& file, Arguments) {
    return Variable(!file.stream.is_open() || file.stream.close());
}

constexpr struct {
    const char* name;
    Variable (*body)(FileHandle&, Arguments);
} kFileMethods[] = {{"read", fileReadFunction}, {"write", fileWriteFunction}, {"close", fileCloseFunction}};

}  // namespace

Variable openFileFunction(EskarnScript& vm, Arguments args) {
    require(!args.empty() && args[0].isString(), "io['open'](path[, mode]) requires a path string");
    const ek::string_view mode = args.size() > 1 && args[1].isString() ? args[1].text() : "r";
    const auto file = ek::make_shared<FileHandle>(vm.resolvePath(args[0].text()), parseMode(mode));
    if (!file->stream.is_open()) return Variable();

    Variable methods = Variable::makeTable();
    for (const auto& method : kFileMethods) {
        const auto call = [file, body = method.body](Arguments given) {
            // f['read'](f) means the same as f['read']().
            return body(*file, !given.empty() && given[0].isTable() ? given.subspan(1) : given);
        };
        methods.asTable().set(method.name, makeNativeCallable(call));
    }
    return methods;
}

}  // namespace eskarn::script
