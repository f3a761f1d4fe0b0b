// The charstring's number encoding and operators.
#include "kernel/media/font/type1_interpreter.h"

namespace ek::font {
namespace {

// Nested subroutines multiply, so a glyph is limited in the bytes it runs as well as in its depth.
constexpr int kMaxCallDepth = 16;
// Counted for each run, so a subroutine called twice costs its bytes twice.
constexpr size_t kMaxBytesRun = 1000000;

constexpr uint8_t kEscape = 12;
constexpr uint8_t kFirstNumberByte = 32;

// Two-byte operators are numbered from here.
constexpr uint32_t kEscaped = 0x100;

enum Operator : uint32_t {
    kHstem = 1,
    kVstem = 3,
    kVmoveto = 4,
    kRlineto = 5,
    kHlineto = 6,
    kVlineto = 7,
    kClosepath = 9,
    kCallsubr = 10,
    kReturn = 11,
    kHsbw = 13,
    kEndchar = 14,
    kRmoveto = 21,
    kHmoveto = 22,
    kSbw = kEscaped + 7,
    kCallothersubr = kEscaped + 16,
    kPop = kEscaped + 17,
    kSetcurrentpoint = kEscaped + 33,
};

// An unknown operator also gets 0 here; it is operate that rejects it.
size_t operand_count(uint32_t code) {
    switch (code) {
        case kVmoveto:
        case kHmoveto:
        case kHlineto:
        case kVlineto:
        case kCallsubr: return 1;
        case kRmoveto:
        case kRlineto:
        case kHsbw: return 2;
        case kSbw: return 4;
        default: return 0;
    }
}

// A number that the end of the charstring cuts short is 0.
int32_t read_number(uint8_t first, ByteReader& code) {
    // A single byte covers -107 to 107, with 139 standing for 0.
    if (first <= 246) return first - 139;
    if (first == 255) return code.read_be<int32_t>();
    const int32_t second = code.read_u8();
    if (!code.ok()) return 0;
    // Two bytes carry on where one stops: 247, 0 is 108 and 250, 255 is 1131, while 251, 0 is -108
    // and 254, 255 is -1131.
    return first <= 250 ? (first - 247) * 256 + second + 108 : -(first - 251) * 256 - second - 108;
}

}  // namespace

bool Type1Interpreter::execute(ByteSpan charstring, int depth) {
    if (depth > kMaxCallDepth) return false;
    ByteReader code(charstring.data(), charstring.size());
    // ended_ is shared by all depths, so an endchar inside a subroutine stops its callers too.
    while (!code.at_end() && !ended_) {
        const size_t start = code.position();
        const uint8_t first = code.read_u8();
        const bool is_number = first >= kFirstNumberByte;
        if (is_number) push(read_number(first, code));
        // For a number this is its first byte, at least 32, which cannot be mistaken for kReturn.
        const uint32_t operation = first == kEscape ? kEscaped + code.read_u8() : first;

        // Includes the bytes of a long number and the second byte of an escaped operator.
        bytes_run_ += code.position() - start;
        if (bytes_run_ > kMaxBytesRun) return false;
        if (operation == kReturn) break;
        if (!is_number && !operate(operation, depth)) return false;
    }
    stack_size_ = 0;
    return true;
}

void Type1Interpreter::push(int32_t value) {
    // Shifts every value down one place; the oldest falls off the end.
    for (size_t i = kStackDepth - 1; i > 0; --i) stack_[i] = stack_[i - 1];
    stack_[0] = value;
    // Counts the values pushed since the last operator, so it can exceed kStackDepth.
    ++stack_size_;
}

bool Type1Interpreter::operate(uint32_t code, int depth) {
    // Only the count is reset; the values stay in stack_ and are read below. Surplus operands are
    // accepted, and the last ones pushed are used.
    if (exchange(stack_size_, 0u) < operand_count(code)) return false;
    // s1 was pushed last: for "10 20 rlineto", s2 = 10 is the horizontal step and s1 = 20 the
    // vertical one.
    const double s1 = stack_[0], s2 = stack_[1], s3 = stack_[2], s4 = stack_[3];
    switch (code) {
        case kHsbw: set_metrics({s2, 0}, s1); break;
        // The operands are the side bearing's x and y, then the advance's x and y. The vertical
        // advance in s1 is not used.
        case kSbw: set_metrics({s4, s3}, s2); break;
        case kRmoveto: move_by(s2, s1); break;
        case kHmoveto: move_by(s1, 0); break;
        case kVmoveto: move_by(0, s1); break;
        case kRlineto: line_by(s2, s1); break;
        case kHlineto: line_by(s1, 0); break;
        case kVlineto: line_by(0, s1); break;
        case kClosepath: close_path(); break;
        case kEndchar:
            close_path();
            ended_ = true;
            break;
        case kCallsubr:
            // The range is tested before the list is indexed. Limits on depth and bytes are left
            // to execute.
            return s1 >= 0 && s1 < subroutines_.size() && execute(subroutines_[stack_[0]], depth + 1);
        // Accepted without effect, so that a glyph with hints is still drawn.
        case kHstem:
        case kVstem:
        case kCallothersubr:
        case kPop:
        case kSetcurrentpoint: break;
        default: return false;
    }
    return true;
}

void Type1Interpreter::set_metrics(Point side_bearing, double width) {
    // The first move or line counts from the side bearing. No contour is opened yet.
    current_ = start_ = side_bearing;
    path_open_ = false;
    advance_ = width * scale_;
}

void Type1Interpreter::move_by(double dx, double dy) {
    // Steps are added in font units and scaled only on their way to the outline.
    current_ = start_ = {current_.x + dx, current_.y + dy};
    outline_.move_to(in_pixels(start_));
    path_open_ = true;
}

void Type1Interpreter::line_by(double dx, double dy) {
    // A line straight after the metrics has no move before it, so its contour is opened at the
    // side bearing.
    if (!path_open_) outline_.move_to(in_pixels(start_));
    path_open_ = true;
    current_ = {current_.x + dx, current_.y + dy};
    outline_.line_to(in_pixels(current_));
}

// current_ stays at the last point drawn, and the next move counts from there, not from the
// contour's start.
void Type1Interpreter::close_path() {
    outline_.close_contour();
    path_open_ = false;
}

}  // namespace ek::font
