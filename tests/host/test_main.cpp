// Runs a binary's tests with the stack guard in force, as it is on the machine.
#include <gmock/gmock.h>

#include "runtime/base/stack_guard.h"

int main(int argc, char** argv) {
    ek::note_stack_base();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
