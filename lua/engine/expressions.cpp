// Expressions. An operator's result takes the place of its first operand on the value stack.

#include "lua/engine/walker.h"
#include "lua/values/operators.h"

namespace eskarn::lua {
namespace {

using Op = TokenKind;

// One row per arithmetic operator, holding the function and the error texts. A null byZero means
// that the operator accepts a zero on the right.
struct Arithmetic {
    Value (*apply)(const Value&, const Value&) noexcept;
    const char* notNumbers;
    const char* byZero;
};

// In the order of the tokens, from Plus to Percent.
constexpr Arithmetic kArithmetic[] = {
    {addNumbers, "operator '+' expects numbers", nullptr},
    {subtractNumbers, "operator '-' expects numbers", nullptr},
    {multiplyNumbers, "operator '*' expects numbers", nullptr},
    {divideNumbers, "operator '/' expects numbers", "division by zero"},
    {moduloNumbers, "operator '%' expects numbers", "modulo by zero"},
};

// Serves numbers directly and strings through the sign of their comparison. The default stands for
// GreaterEqual, so callers must pass one of the four ordering operators.
template <class T>
bool isInOrder(const T& a, const T& b, Op op) {
    switch (op) {
        case Op::Less: return a < b;
        case Op::LessEqual: return a <= b;
        case Op::Greater: return a > b;
        default: return a >= b;
    }
}

// Two integers are compared exactly, without a detour through floating point, which cannot tell
// all large integers apart. A mixed pair such as 1 and 1.5 is compared as floats. A number never
// compares with a string, not even "10" with 10.
bool compareValues(const Value& a, const Value& b, Op op, unsigned int line) {
    if (a.isInteger() && b.isInteger()) return isInOrder(a.integer(), b.integer(), op);
    if (a.isNumber() && b.isNumber()) return isInOrder(a.asFloat(), b.asFloat(), op);
    // For "abc" and "abd" compare gives a negative number, and that being less than 0 makes Less
    // true.
    if (a.isString() && b.isString()) return isInOrder(a.text().compare(b.text()), 0, op);
    failRuntime(line, "ordered comparisons require matching numbers or strings");
}

void applyArithmetic(Value& left, const Value& right, Op op, unsigned int line) {
    // The row is the token's distance from Plus, so Percent finds row 4. Reordering the tokens or
    // the table without the other would pick wrong functions silently.
    const Arithmetic& rule = kArithmetic[static_cast<int>(op) - static_cast<int>(Op::Plus)];
    if (!left.isNumber() || !right.isNumber()) failRuntime(line, rule.notNumbers);
    // Checked after the operand types, as asFloat needs a number. The test also takes in divisors
    // that are merely close to zero.
    if (rule.byZero && isNearZero(right.asFloat())) failRuntime(line, rule.byZero);
    left = rule.apply(left, right);
}

// The general rules, for operands that tryIntegerOperator turned down. And and Or must not come
// here: the default would take them for arithmetic and index outside kArithmetic.
[[gnu::noinline]] void applyOperator(Value& left, const Value& right, Op op, unsigned int line) {
    switch (op) {
        case Op::DotDot: return concatenate(left, right);
        case Op::Equal:
        // For 1 ~= 2 valuesEqual is false and so is op == Equal; the two agree, which gives true.
        case Op::NotEqual: return left.setBoolean(valuesEqual(left, right) == (op == Op::Equal));
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual: return left.setBoolean(compareValues(left, right, op, line));
        default: return applyArithmetic(left, right, op, line);
    }
}

// The short cut for two integers. It builds its value over `result`, or returns false when the general rules
// have to decide.
[[gnu::always_inline]] inline bool tryIntegerOperator(long long a, long long b, Op op, void* result) {
    const auto yield = [&](Value value) {
        // Nothing is destroyed first. The place must be unused room or hold an integer, which owns
        // nothing; a string there would leak its text.
        new (result) Value(ek::move(value));
        return true;
    };
    long long number;
    switch (op) {
        // On overflow the checked operation returns false before anything is built, so both
        // operands are intact for addNumbers to decide the result.
        case Op::Plus: return ek::checked_add(a, b, number) && yield(Value::makeInteger(number));
        case Op::Minus: return ek::checked_subtract(a, b, number) && yield(Value::makeInteger(number));
        case Op::Star: return ek::checked_multiply(a, b, number) && yield(Value::makeInteger(number));
        // Zero and negative divisors go to the general rules. This also keeps the smallest integer
        // % -1, which overflows in C++, away from the machine operation.
        case Op::Percent: return b > 0 && yield(Value::makeInteger(a % b));
        case Op::Equal: return yield(Value::makeBoolean(a == b));
        case Op::NotEqual: return yield(Value::makeBoolean(a != b));
        case Op::Less: return yield(Value::makeBoolean(a < b));
        case Op::LessEqual: return yield(Value::makeBoolean(a <= b));
        case Op::Greater: return yield(Value::makeBoolean(a > b));
        case Op::GreaterEqual: return yield(Value::makeBoolean(a >= b));
        // Division, joining, And and Or have no short cut, even for integers.
        default: return false;
    }
}

// A string's length counts bytes, not characters.
size_t lengthOf(const Value& value, unsigned int line) {
    if (value.isString()) return value.text().size();
    if (value.is<Table>()) return value.as<Table>().sequenceLength();
    failRuntime(line, "length operator expects a string or table");
}

}  // namespace

void LuaVM::Impl::evaluateOther(const Expr& expression, Environment* env) {
    requireRoomToRecurse();
    switch (expression.kind) {
        case ExprKind::Literal:
        case ExprKind::Variable:
        case ExprKind::Binary:
        // The caller must have dealt with these four kinds already. Arriving here with one of them
        // is undefined behaviour, not an error message.
        case ExprKind::Call: __builtin_unreachable();
        case ExprKind::Unary: return evaluateUnary(expression.as<UnaryExpr>(), env);
        case ExprKind::Table: return evaluateTable(expression.as<TableExpr>(), env);
        case ExprKind::Field:
            evaluateExpression(*expression.as<FieldExpr>().object, env);
            return indexValue(stack.top(), expression.as<FieldExpr>().name, expression.line);
        case ExprKind::Index: {
            evaluateExpression(*expression.as<IndexExpr>().object, env);
            evaluateExpression(*expression.as<IndexExpr>().key, env);
            // Taken only after both evaluations, since either may move the stack. indexValue puts
            // the element over the object, and the pop then removes the key, leaving one value.
            Value* const objectAndKey = stack.end() - 2;
            indexValue(objectAndKey[0], objectAndKey[1], expression.line);
            return stack.pop();
        }
        case ExprKind::Function: return pushScriptFunction("<anonymous>", expression.as<FunctionExpr>(), env);
    }
}

[[gnu::noinline]] void LuaVM::Impl::evaluateUnary(const UnaryExpr& unary, Environment* env) {
    evaluateExpression(*unary.operand, env);
    Value& operand = stack.top();
    if (unary.op == Op::Not) return operand.setBoolean(!operand.isTruthy());
    if (unary.op == Op::Hash)
        return operand.setInteger(static_cast<long long>(lengthOf(operand, unary.line)));
    if (!operand.isNumber()) failRuntime(unary.line, "unary '-' expects a number");
    operand = negateNumber(operand);
}

// Most operators stand between two names or literals that are integers, such as `n - 1` or `i < limit`.
void LuaVM::Impl::evaluateBinary(const BinaryExpr& binary, Environment* env) {
    // The result is built just past the top of the stack, so there must be a free place. A full
    // stack takes the ordinary path.
    if (isLeaf(*binary.left) && isLeaf(*binary.right) && !stack.isFull()) {
        const Value& left = valueOfLeaf(*binary.left, env);
        const Value& right = valueOfLeaf(*binary.right, env);
        if (left.isInteger() && right.isInteger() &&
            tryIntegerOperator(left.integer(), right.integer(), binary.op, stack.end())) {
            // Until this call the new value lies outside the stack's count; adopting it makes it
            // the top. Neither operand was ever pushed.
            return stack.adoptNext();
        }
    }
    evaluateOperands(binary, env);
}

[[gnu::noinline]] void LuaVM::Impl::evaluateOperands(const BinaryExpr& binary, Environment* env) {
    requireRoomToRecurse();
    evaluateExpression(*binary.left, env);
    if (binary.op == Op::And || binary.op == Op::Or) {
        // The left value stays as the result when it settles the matter: `false and f()` never
        // calls f. For `nil or 5` the test compares false with true, so nil is popped and 5 takes
        // its place.
        if (stack.top().isTruthy() == (binary.op == Op::Or)) return;
        stack.pop();
        return evaluateExpression(*binary.right, env);
    }

    evaluateExpression(*binary.right, env);
    // Looked up only now, because evaluating the right operand may have moved the stack.
    Value& left = stack.end()[-2];
    const Value& right = stack.top();
    // Integers that were not leaves, as in `(a + b) * c`, get the short cut here. Its result goes
    // straight over the left operand.
    if (!left.isInteger() || !right.isInteger() ||
        !tryIntegerOperator(left.integer(), right.integer(), binary.op, &left)) {
        applyOperator(left, right, binary.op, binary.line);
    }
    stack.pop();
}

[[gnu::noinline]] void LuaVM::Impl::evaluateTable(const TableExpr& constructor, Environment* env) {
    // The value on the stack keeps the table, which stays where it is when the stack moves.
    Table& table = (stack.pushNil() = makeTable()).as<Table>();
    // Counts only the fields without a key: {10, x = 1, 20} stores 10 at 1 and 20 at 2.
    long long position = 0;
    for (const TableExpr::Field& field : constructor.fields) {
        if (field.key) {
            evaluateExpression(*field.key, env);
        } else {
            stack.pushNil().setInteger(++position);
        }
        // The key is checked before its value is evaluated, so an unusable key fails without
        // running any calls in the value.
        if (!tryMakeKeyFromValue(stack.top()))
            failRuntime(field.line, "table keys must be numbers, strings, or booleans");
        evaluateExpression(*field.value, env);
        Value* const keyAndValue = stack.end() - 2;
        table.set(keyAndValue[0], ek::move(keyAndValue[1]));
        // Key and value go, and the table is on top again for the next field or as the finished
        // result.
        stack.pop();
        stack.pop();
    }
}

}  // namespace eskarn::lua
