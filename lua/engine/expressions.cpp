// Expressions. An operator's result takes the place of its first operand on the value stack.

#include "lua/engine/interpreter.h"
#include "lua/values/operators.h"

namespace eskarn::lua {
namespace {

using Op = TokenKind;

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

template <class T>
bool isInOrder(const T& a, const T& b, Op op) {
    switch (op) {
        case Op::Less: return a < b;
        case Op::LessEqual: return a <= b;
        case Op::Greater: return a > b;
        default: return a >= b;
    }
}

bool compareValues(const Value& a, const Value& b, Op op, unsigned int line) {
    if (a.isInteger() && b.isInteger()) return isInOrder(a.integer(), b.integer(), op);
    if (a.isNumber() && b.isNumber()) return isInOrder(a.asFloat(), b.asFloat(), op);
    if (a.isString() && b.isString()) return isInOrder(a.text().compare(b.text()), 0, op);
    failRuntime(line, "ordered comparisons require matching numbers or strings");
}

void applyArithmetic(Value& left, const Value& right, Op op, unsigned int line) {
    const Arithmetic& rule = kArithmetic[static_cast<int>(op) - static_cast<int>(Op::Plus)];
    if (!left.isNumber() || !right.isNumber()) failRuntime(line, rule.notNumbers);
    if (rule.byZero && isNearZero(right.asFloat())) failRuntime(line, rule.byZero);
    left = rule.apply(left, right);
}

[[gnu::noinline]] void applyOperator(Value& left, const Value& right, Op op, unsigned int line) {
    switch (op) {
        case Op::DotDot: return concatenate(left, right);
        case Op::Equal:
        case Op::NotEqual: return left.setBoolean(valuesEqual(left, right) == (op == Op::Equal));
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual: return left.setBoolean(compareValues(left, right, op, line));
        default: return applyArithmetic(left, right, op, line);
    }
}

// The short cut for two integers. False, with `left` untouched, when the general rules have to decide.
bool tryIntegerOperator(Value& left, long long b, Op op) {
    const long long a = left.integer();
    long long result;
    switch (op) {
        case Op::Plus:
            if (__builtin_add_overflow(a, b, &result)) return false;
            break;
        case Op::Minus:
            if (__builtin_sub_overflow(a, b, &result)) return false;
            break;
        case Op::Star:
            if (__builtin_mul_overflow(a, b, &result)) return false;
            break;
        case Op::Percent:
            if (b <= 0) return false;
            result = a % b;
            break;
        case Op::Equal: left.setBoolean(a == b); return true;
        case Op::NotEqual: left.setBoolean(a != b); return true;
        case Op::Less: left.setBoolean(a < b); return true;
        case Op::LessEqual: left.setBoolean(a <= b); return true;
        case Op::Greater: left.setBoolean(a > b); return true;
        case Op::GreaterEqual: left.setBoolean(a >= b); return true;
        default: return false;
    }
    left.setInteger(result);
    return true;
}

size_t lengthOf(const Value& value, unsigned int line) {
    if (value.isString()) return value.text().size();
    if (value.is<Table>()) return value.as<Table>().sequenceLength();
    failRuntime(line, "length operator expects a string or table");
}

}  // namespace

void LuaVM::Impl::evaluateCompound(const Expr& expression, Environment* env) {
    requireRoomToRecurse();
    Value* const result = stack.end();
    switch (expression.kind) {
        case ExprKind::Literal:
        case ExprKind::Variable: __builtin_unreachable();
        case ExprKind::Unary: return evaluateUnary(expression.as<UnaryExpr>(), env);
        case ExprKind::Binary: return evaluateBinary(expression.as<BinaryExpr>(), env);
        case ExprKind::Table: return evaluateTable(expression.as<TableExpr>(), env);
        case ExprKind::Field:
            evaluateExpression(*expression.as<FieldExpr>().object, env);
            return indexValue(*result, expression.as<FieldExpr>().name, expression.line);
        case ExprKind::Index:
            evaluateExpression(*expression.as<IndexExpr>().object, env);
            evaluateExpression(*expression.as<IndexExpr>().key, env);
            indexValue(result[0], result[1], expression.line);
            return stack.pop();
        case ExprKind::Call: evaluateCall(expression.as<CallExpr>(), env); return stack.resize(result, 1);
        case ExprKind::Function: return pushScriptFunction("<anonymous>", expression.as<FunctionExpr>(), env);
    }
}

void LuaVM::Impl::evaluateExpressionList(const ExprList& expressions, Environment* env) {
    for (const ExprPtr& expression : expressions) {
        if (expression->kind == ExprKind::Call && &expression == &expressions.back()) {
            requireRoomToRecurse();
            evaluateCall(expression->as<CallExpr>(), env);
        } else {
            evaluateExpression(*expression, env);
        }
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

inline void LuaVM::Impl::evaluateBinary(const BinaryExpr& binary, Environment* env) {
    evaluateExpression(*binary.left, env);
    Value& left = stack.top();
    if (binary.op == Op::And || binary.op == Op::Or) {
        if (left.isTruthy() == (binary.op == Op::Or)) return;
        stack.pop();
        return evaluateExpression(*binary.right, env);
    }

    evaluateExpression(*binary.right, env);
    const Value& right = stack.top();
    if (!left.isInteger() || !right.isInteger() || !tryIntegerOperator(left, right.integer(), binary.op)) {
        applyOperator(left, right, binary.op, binary.line);
    }
    stack.pop();
}

[[gnu::noinline]] void LuaVM::Impl::evaluateTable(const TableExpr& constructor, Environment* env) {
    Value& result = stack.pushNil();
    result = makeTable();
    long long position = 0;
    for (const TableExpr::Field& field : constructor.fields) {
        if (field.key) {
            evaluateExpression(*field.key, env);
        } else {
            stack.pushNil().setInteger(++position);
        }
        Value& key = stack.top();
        if (!tryMakeKeyFromValue(key))
            failRuntime(field.line, "table keys must be numbers, strings, or booleans");
        evaluateExpression(*field.value, env);
        result.as<Table>().set(key, ek::move(stack.top()));
        stack.popTo(&key);
    }
}

}  // namespace eskarn::lua
