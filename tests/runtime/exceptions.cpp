// A program that checks exceptions and type checks against our own runtime, with the machine's flags.
// Each check leaves a trail of letters, which must be the expected one.
#include "runtime/base/console.h"
#include "runtime/base/program_api.h"
#include "runtime/ek/exception.h"

namespace {

constinit ek::string gTrail;

// Leaves its letter when it is destroyed.
struct Mark {
    char letter;
    ~Mark() { gTrail += letter; }
};

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct MostDerived : Derived {};
struct Sibling : Base {};

struct Marked : Derived {
    Mark mark{'~'};
};

template <class Thrown>
[[gnu::noinline]] void raise() {
    throw Thrown();
}

[[gnu::noinline]] void raise_through_cleanups(int depth) {
    Mark mark{static_cast<char>('0' + depth)};
    try {
        depth == 0 ? raise<Marked>() : raise_through_cleanups(depth - 1);
    } catch (const Sibling&) {
        gTrail += "wrong";
    }
}

void cleanup_order() {
    try {
        Mark first{'a'}, second{'b'};
        raise_through_cleanups(2);
    } catch (const Base&) {
        gTrail += 'C';
    }
}

void clause_selection() {
    for (void (*thrower)() : {raise<MostDerived>, raise<Sibling>, raise<Base>}) {
        try {
            thrower();
        } catch (const Derived&) {
            gTrail += 'D';
        } catch (const Sibling&) {
            gTrail += 'S';
        } catch (...) {
            gTrail += '*';
        }
    }
}

void message_and_catch_by_value() {
    try {
        throw ek::regex_error("one");
    } catch (const ek::exception& error) {
        gTrail += error.what();
    }
    try {
        throw ek::runtime_error("two");
    } catch (ek::runtime_error copy) {
        gTrail += copy.what();
    }
}

void rethrow() {
    try {
        try {
            raise<Marked>();
        } catch (...) {
            Mark mark{'a'};
            throw;
        }
    } catch (const Marked&) {
        gTrail += 'C';
    }
}

void caught_again_inside_its_handler() {
    try {
        raise<Marked>();
    } catch (...) {
        try {
            throw;
        } catch (const Base&) {
            gTrail += 'I';
        }
        gTrail += 'O';
    }
}

void replaced_by_another() {
    try {
        try {
            raise<Marked>();
        } catch (...) {
            raise<Sibling>();
        }
    } catch (const Sibling&) {
        gTrail += 'S';
    }
}

void throw_and_catch_during_unwinding() {
    struct Busy {
        ~Busy() {
            try {
                throw ek::runtime_error("inner");
            } catch (const ek::exception& error) {
                gTrail += error.what();
            }
        }
    };
    try {
        Busy busy;
        throw ek::runtime_error("outer");
    } catch (const ek::exception& error) {
        gTrail += error.what();
    }
}

// The shape that newer compilers get wrong.
volatile bool gWanted = true;
void handler_under_a_condition() {
    // clang-format off
    if (gWanted) try { raise<Derived>(); } catch (const Base&) { gTrail += 'C'; }
    // clang-format on
}

// On Linux the stack lies above 4 GiB, so the table is made to hand out a piece of it.
void* gLentBlock;
void object_at_a_high_address() {
    alignas(16) char block[256];
    gLentBlock = block;
    ProgramApiTable& table = ek_program_api_table();
    const ProgramApiTable original = table;
    table.allocate = ek_program_api_address(+[](size_t) { return gLentBlock; });
    table.release = 0;
    bool found = false;
    try {
        raise<Derived>();
    } catch (const Base& caught) {
        found = reinterpret_cast<uintptr_t>(&caught) - reinterpret_cast<uintptr_t>(block) < sizeof block;
    }
    table = original;
    gTrail += found ? 'y' : 'n';
}

void dynamic_casts() {
    MostDerived object;
    Base* volatile base = &object;
    Base* volatile none = nullptr;
    for (const bool right :
         {dynamic_cast<Derived*>(base) == &object, dynamic_cast<MostDerived*>(base) == &object,
          !dynamic_cast<Sibling*>(base), !dynamic_cast<Derived*>(none)}) {
        gTrail += right ? 'y' : 'n';
    }
}

void local_static() {
    for (int pass = 0; pass < 2; ++pass) {
        [[maybe_unused]] static const size_t length = (gTrail += 'i').size();
    }
}

constexpr struct {
    const char* name;
    void (*run)();
    const char* trail;
} kChecks[] = {
    {"cleanup order", cleanup_order, "012baC~"},
    {"clause selection", clause_selection, "DS*"},
    {"message and catch by value", message_and_catch_by_value, "onetwo"},
    {"rethrow", rethrow, "aC~"},
    {"caught again inside its handler", caught_again_inside_its_handler, "IO~"},
    {"replaced by another", replaced_by_another, "~S"},
    {"throw and catch during unwinding", throw_and_catch_during_unwinding, "innerouter"},
    {"handler under a condition", handler_under_a_condition, "C"},
    {"object at a high address", object_at_a_high_address, "y"},
    {"dynamic casts", dynamic_casts, "yyyy"},
    {"local static", local_static, "i"},
};

}  // namespace

extern "C" uint32_t check_exceptions() {
    bool passed = true;
    for (const auto& check : kChecks) {
        gTrail.clear();
        check.run();
        if (gTrail == check.trail) continue;
        passed = false;
        ek_lua_write_cstr(
            (ek::string(check.name) + ": got " + gTrail + ", expected " + check.trail + "\n").c_str());
    }
    ek_lua_write_cstr(passed ? "all checks passed\n" : "failed\n");
    return passed;
}
