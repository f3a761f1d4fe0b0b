// The doors through which source text and compiled programs are run.
#include "script/exec/executors.h"

namespace eskarn::script {
namespace {

// Compiles source text and runs programs, each run inside guards that put the caller's error
// context back. Source passes through `parseLines` and then `compileBytecodeChunks`, which works
// on the parsed lines, and `runTopLevel` starts the result at chunk 0. `executeBlock` stops after
// parsing and has the lines walked instead. Programs are held by shared pointer because the
// functions they declare keep them too.
const ParsedScriptLine* lastStatement(const BytecodeProgram& program) {
    for (size_t index = program.lines.size(); index-- > 0;) {
        if (!program.lines[index].text.empty()) return &program.lines[index];
    }
    return nullptr;
}

// Leaves the error context at the line that ran last; the caller puts its own back.
Variable runTopLevel(EskarnScript& vm, const SharedProgram& program) {
    const OriginGuard origin(vm, *program);
    Variable value;
    // A Break that gets this far met no loop to end it. Return and None both end the program
    // normally.
    if (executeBytecodeChunk(vm, program, 0, value) == BlockSignal::Break) fail(kBreakOutsideLoop);
    return vm.shouldAbortForSoftRaisedError() ? Variable() : value;
}

}  // namespace

BytecodeProgram EskarnScript::compileToBytecode(ek::string_view source) {
    return compileToBytecodeInternal(source, currentOrigin());
}

BytecodeProgram EskarnScript::compileToBytecode(ek::string_view source, ek::string_view sourcePath) {
    if (sourcePath.empty()) return compileToBytecode(source);
    const size_t separator = sourcePath.find_last_of("/\\");
    // For "maps/boss.txt" the separator is at 4 and the directory is "maps"; a bare file name has
    // an empty one.
    const size_t directoryLength = separator == ek::string_view::npos ? 0 : separator;
    return compileToBytecodeInternal(
        source, {ek::string(sourcePath.substr(0, directoryLength)), ek::string(sourcePath)});
}

BytecodeProgram EskarnScript::compileToBytecodeInternal(ek::string_view source, const ScriptOrigin& origin) {
    const OriginGuard namesErrors(*this, origin);
    BytecodeProgram program;
    program.setOrigin(origin);
    program.lines = parseLines(source);
    compileBytecodeChunks(program);
    return program;
}

// The program outlives the handler, which quotes one of its lines.
void EskarnScript::runScript(ek::string_view source) {
    const auto program = ek::make_shared<BytecodeProgram>();
    const ErrorContextGuard outerLine(*this);
    // Cleared so that an error while parsing does not quote a line of the script that called this
    // one.
    currentLine = nullptr;
    currentTokenText = nullptr;
    try {
        program->setOrigin(currentOrigin());
        program->lines = parseLines(source);
        currentLine = lastStatement(*program);  // where a block that is never closed comes to light
        compileBytecodeChunks(*program);
        runTopLevel(*this, program);
    } catch (const ek::exception& error) {
        // An error that already carries its script context goes on unchanged, so it is not wrapped
        // twice.
        if (isFormattedScriptError(error)) throw;
        throwError(error.what(), "script");
    }
}

Variable EskarnScript::runBytecodeProgram(const SharedProgram& program) {
    if (!program) fail("Invalid bytecode chunk index");
    const ErrorContextGuard outerLine(*this);
    return runTopLevel(*this, program);
}

Variable EskarnScript::runBytecode(const BytecodeProgram& program) {
    // Works on a copy, since declared functions may hold the program longer than the caller's
    // reference lasts.
    return runBytecodeProgram(ek::make_shared<BytecodeProgram>(program));
}

// `index` goes in as the line to start from and comes out as the line where the walk stopped.
Variable EskarnScript::executeBlock(const ek::vector<ek::string>& lines, size_t& index, BlockSignal& signal) {
    ek::string source;
    for (const ek::string& line : lines) {
        // Comparing addresses finds the first line, so newlines stand between the lines and none
        // comes before them.
        if (&line != lines.data()) source += '\n';
        source += line;
    }
    const auto program = ek::make_shared<BytecodeProgram>();
    program->lines = parseLines(source);
    // Declared after the program, so the outer context is back before this function lets go of the
    // lines.
    const ErrorContextGuard outerLine(*this);
    Variable value;
    signal = executeParsedBlock(*this, program, index, program->lines.size(), value);
    return value;
}

}  // namespace eskarn::script
