// The road of every script: source to image, image to program, program to result.
#include "rosk/compiler/compiler.h"
#include "rosk/image.h"
#include "rosk/machine/interpreter.h"
#include "runtime/ek/exception.h"

namespace eskarn::ruby {

// An image holds nothing derived, so the metadata is left to the reader.
RubyBytecode RubyVM::Impl::compileScript(const ek::string& source, const ek::string& chunkName) {
    return serializeProgram(Compiler(tokenize(source, chunkName), chunkName).compile());
}

RubyResult RubyVM::Impl::runBytecode(const RubyBytecode& bytecode) {
    const Checkpoint checkpoint(*this);
    callDepth += kCallDepthOfRun;
    try {
        const ProgramPtr program = ek::make_shared<Program>(deserializeProgram(bytecode));
        return {true, executeFunction(program, kMainFunction, nullptr, 0), {}};
    } catch (const ek::exception& error) {
        return RubyResult::failure(error.what());
    }
}

}  // namespace eskarn::ruby
