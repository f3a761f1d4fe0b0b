// Throwing and catching, by long jumps through the frames that compiled functions register.
//
// A landing pad receives the exception's address in a 32-bit word, which is too short for our heap. So
// the addresses that compiled code passes back are ignored, and the exception meant is always the top of
// our own stack of exceptions in flight. It is a stack because a destructor that runs during unwinding
// may throw and catch another.
#include "runtime/abi/call_site_table.h"
#include "runtime/base/checked.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace ek::abi {

// Every function with handlers or cleanups keeps one of these on its stack while it runs.
struct FrameRecord {
    FrameRecord* previous;
    int32_t call_site;  // set by the function before each call, and by us to the landing pad to enter
    uint32_t data[4];   // for the landing pad: the exception, then the selector
    void* personality;
    const uint8_t* call_site_table;
    void* jump_buffer[5];  // frame pointer, resume address, stack pointer
};

static_assert(offsetof(FrameRecord, jump_buffer) == 4 * sizeof(void*) + 16);

namespace {

// Stands in front of every thrown object.
struct alignas(16) Exception {
    const std::type_info* type;
    void (*destructor)(void*);
    Exception* outer_in_flight;
    Exception* outer_caught;
    uint32_t active_handlers;
    bool in_flight;

    void* object() noexcept { return this + 1; }
    static Exception* of_object(void* object) noexcept { return static_cast<Exception*>(object) - 1; }
};

FrameRecord* gInnermostFrame = nullptr;
Exception* gInFlight = nullptr;
Exception* gCaught = nullptr;

Landing landing_in(const FrameRecord& frame) noexcept {
    return find_landing(frame.call_site_table, frame.call_site, gInFlight->type);
}

// Jumps to the next landing pad, dropping the frames that have none.
[[noreturn]] void unwind() noexcept {
    for (; gInnermostFrame; gInnermostFrame = gInnermostFrame->previous) {
        FrameRecord& frame = *gInnermostFrame;
        const Landing landing = landing_in(frame);
        if (!landing.exists) continue;
        frame.call_site = static_cast<int32_t>(landing.pad);
        frame.data[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gInFlight->object()));
        frame.data[1] = static_cast<uint32_t>(landing.selector);
        __builtin_longjmp(frame.jump_buffer, 1);
    }
    std::terminate();
}

// An exception that nobody catches halts the machine before any destructor has run.
[[noreturn]] void raise(Exception* exception) noexcept {
    exception->in_flight = true;
    exception->outer_in_flight = exchange(gInFlight, exception);
    for (const FrameRecord* frame = gInnermostFrame; frame; frame = frame->previous) {
        if (landing_in(*frame).selector != 0) unwind();
    }
    std::terminate();
}

}  // namespace

extern "C" {

void _Unwind_SjLj_Register(FrameRecord* frame) {
    frame->previous = exchange(gInnermostFrame, frame);
}

void _Unwind_SjLj_Unregister(FrameRecord* frame) {
    if (__builtin_expect(gInnermostFrame == frame, true)) {
        gInnermostFrame = frame->previous;
        return;
    }
    FrameRecord** link = &gInnermostFrame;
    while (*link && *link != frame) link = &(*link)->previous;
    if (*link) *link = frame->previous;
}

void* __cxa_allocate_exception(size_t size) {
    size_t total;
    void* block = checked_add(sizeof(Exception), max<size_t>(size, 1), total) ? calloc(1, total) : nullptr;
    if (!block) std::terminate();
    return static_cast<Exception*>(block)->object();
}

void __cxa_free_exception(void* object) {
    if (object) free(Exception::of_object(object));
}

[[noreturn]] void __cxa_throw(void* object, const std::type_info* type, void (*destructor)(void*)) {
    Exception* exception = Exception::of_object(object);
    exception->type = type;
    exception->destructor = destructor;
    raise(exception);
}

[[noreturn]] void __cxa_rethrow() {
    if (!gCaught) std::terminate();
    raise(gCaught);
}

[[noreturn]] void _Unwind_SjLj_RaiseException(void* object) {
    raise(Exception::of_object(object));
}

// The end of a cleanup, whose function has not unregistered its frame.
[[noreturn]] void _Unwind_SjLj_Resume(void*) {
    gInnermostFrame = gInnermostFrame->previous;
    unwind();
}

[[noreturn]] void _Unwind_SjLj_Resume_or_Rethrow(void* object) {
    _Unwind_SjLj_Resume(object);
}

void* __cxa_get_exception_ptr(void*) {
    return gInFlight->object();
}

// A rethrown exception can be caught again inside its own handler; it is on the stack only once.
void* __cxa_begin_catch(void*) {
    Exception* exception = exchange(gInFlight, gInFlight->outer_in_flight);
    exception->in_flight = false;
    if (exception->active_handlers++ == 0) exception->outer_caught = exchange(gCaught, exception);
    return exception->object();
}

void __cxa_end_catch() {
    if (!gCaught || --gCaught->active_handlers != 0) return;
    Exception* exception = exchange(gCaught, gCaught->outer_caught);
    if (exception->in_flight) return;
    if (exception->destructor) exception->destructor(exception->object());
    free(exception);
}

// The runtime reads the tables itself, and unwinds in no other way.
int __gxx_personality_sj0() {
    return 0;
}
int __gxx_personality_v0() {
    return 0;
}
[[noreturn]] void _Unwind_SjLj_ForcedUnwind() {
    std::terminate();
}
[[noreturn]] void _Unwind_Resume(void*) {
    std::terminate();
}
}

}  // namespace ek::abi
