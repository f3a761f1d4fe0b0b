// The ERBC image, the only form in which a program passes from the compiler to the machine.
//
// Numbers are little-endian. A string, like every list, is a 32-bit count followed by its items:
//
//   image        "ERBC", version (u32), name, constants, functions
//   constant     tag (u8), then: nothing, i64, f64, u8 or a string
//   function     name, parameter names, instructions
//   instruction  op (u8), a (i32), b (i32), line (u32)
#pragma once

#include "rosk/program.h"
#include "rosk/vm.h"

namespace eskarn::ruby {

RubyBytecode serializeProgram(const Program& program);

// A program that is ready to run. Only the structure is checked: the machine checks the operands that it
// uses.
Program deserializeProgram(const RubyBytecode& bytecode);

}  // namespace eskarn::ruby
