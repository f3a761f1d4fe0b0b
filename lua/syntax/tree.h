// The syntax tree that the engine walks.
//
// The parser builds it, the resolver fills in slots and scopes, and from then on it is read-only. Walkers
// switch on `kind`; the only virtual operation is destruction. Nodes are shared because a function value
// keeps its FunctionExpr alive after the chunk around it is gone.
#pragma once

#include "lua/syntax/token.h"
#include "lua/values/value.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

enum class ExprKind : uint8_t { Literal, Variable, Unary, Binary, Table, Field, Index, Call, Function };

enum class StmtKind : uint8_t {
    Expression,
    Assignment,
    FunctionDeclaration,
    If,
    While,
    NumericFor,
    GenericFor,
    Return,
    Break,
};

template <class KindType>
struct Node {
    using Kind = KindType;

    Node(Kind kind, uint32_t line) : kind(kind), line(line) {}
    virtual ~Node() = default;

    // This node as its own class; the caller has looked at `kind`.
    template <class Class>
    Class& as() {
        return static_cast<Class&>(*this);
    }
    template <class Class>
    const Class& as() const {
        return static_cast<const Class&>(*this);
    }

    const Kind kind;
    const uint32_t line;  // for run-time error messages
};

using Expr = Node<ExprKind>;
using Stmt = Node<StmtKind>;
using ExprPtr = ek::shared_ptr<Expr>;
using StmtPtr = ek::shared_ptr<Stmt>;
using ExprList = ek::vector<ExprPtr>;

// The base of a concrete node class: ties the class to its kind.
template <auto kKindOfClass>
struct NodeOf : Node<decltype(kKindOfClass)> {
    static constexpr auto kKind = kKindOfClass;
    explicit NodeOf(uint32_t line) : Node<decltype(kKindOfClass)>(kKind, line) {}
};

// The expression as a `Class`, or null when it is something else.
template <class Class>
const Class* asExpr(const Expr& expression) {
    return expression.kind == Class::kKind ? &expression.as<Class>() : nullptr;
}

// A literal or a name: it has no effect and cannot fail, so its value can be looked at where it lies.
inline bool isLeaf(const Expr& expression) {
    return expression.kind == ExprKind::Literal || expression.kind == ExprKind::Variable;
}

// Statements that share one scope, and so one Environment at run time.
struct Block {
    ek::vector<StmtPtr> statements;
    size_t slotCount = 0;           // loop variables or parameters first, then the locals
    bool containsFunction = false;  // at any depth: the environment may have to outlive the block
};

// Where the resolver found a name.
struct Binding {
    bool isGlobal() const { return depth < 0; }

    int32_t depth = -1;  // how many environments up a local lives
    size_t slot = 0;
    size_t globalSlot = 0;
};

struct LiteralExpr : NodeOf<ExprKind::Literal> {
    using NodeOf::NodeOf;
    Value value;
};

struct VariableExpr : NodeOf<ExprKind::Variable>, Binding {
    using NodeOf::NodeOf;
    ek::string name;
};

struct UnaryExpr : NodeOf<ExprKind::Unary> {
    using NodeOf::NodeOf;
    TokenKind op{};
    ExprPtr operand;
};

struct BinaryExpr : NodeOf<ExprKind::Binary> {
    using NodeOf::NodeOf;
    TokenKind op{};
    ExprPtr left;
    ExprPtr right;
};

struct TableExpr : NodeOf<ExprKind::Table> {
    using NodeOf::NodeOf;

    // A bare value has no key; `name = value` has a string literal as its key.
    struct Field {
        ExprPtr key;
        ExprPtr value;
        uint32_t line = 1;
    };
    ek::vector<Field> fields;
};

struct FieldExpr : NodeOf<ExprKind::Field> {
    using NodeOf::NodeOf;
    ExprPtr object;
    Value name;  // a string, ready for use as a key
};

struct IndexExpr : NodeOf<ExprKind::Index> {
    using NodeOf::NodeOf;
    ExprPtr object;
    ExprPtr key;
};

// Either `callee(arguments)` or `receiver:methodName(arguments)`.
struct CallExpr : NodeOf<ExprKind::Call> {
    using NodeOf::NodeOf;
    ExprPtr callee;
    ExprPtr receiver;
    Value methodName;
    ExprList arguments;
};

struct FunctionExpr : NodeOf<ExprKind::Function> {
    using NodeOf::NodeOf;
    ek::weak_ptr<FunctionExpr> self;  // how a function value becomes an owner of this node
    ek::vector<ek::string> parameters;
    Block body;
};

enum class AssignTargetKind : uint8_t { Name, Field, Index };

// The left-hand side of an assignment, or the name of a declared function.
struct AssignTarget : Binding {
    AssignTargetKind kind = AssignTargetKind::Name;
    ek::string name;  // Name
    ExprPtr object;   // Field and Index
    ExprPtr key;      // Index; for a Field, its name as a string literal
    uint32_t line = 1;
};

struct ExpressionStmt : NodeOf<StmtKind::Expression> {
    using NodeOf::NodeOf;
    ExprPtr expression;  // always a CallExpr
};

struct AssignmentStmt : NodeOf<StmtKind::Assignment> {
    using NodeOf::NodeOf;
    bool isLocal = false;
    ek::vector<AssignTarget> targets;
    ExprList values;
};

struct FunctionDeclarationStmt : NodeOf<StmtKind::FunctionDeclaration> {
    using NodeOf::NodeOf;
    bool isLocal = false;
    AssignTarget target;
    ek::shared_ptr<FunctionExpr> function;
};

struct IfStmt : NodeOf<StmtKind::If> {
    using NodeOf::NodeOf;

    struct Branch {
        ExprPtr condition;
        Block block;
    };
    ek::vector<Branch> branches;
    Block elseBlock;
};

struct WhileStmt : NodeOf<StmtKind::While> {
    using NodeOf::NodeOf;
    ExprPtr condition;
    Block body;
};

struct NumericForStmt : NodeOf<StmtKind::NumericFor> {
    using NodeOf::NodeOf;
    ek::string variable;  // slot 0 of the body
    ExprPtr start;
    ExprPtr limit;
    ExprPtr step;  // may be null
    Block body;
};

struct GenericForStmt : NodeOf<StmtKind::GenericFor> {
    using NodeOf::NodeOf;
    ek::vector<ek::string> names;  // the first slots of the body
    ExprList iterators;
    Block body;
};

struct ReturnStmt : NodeOf<StmtKind::Return> {
    using NodeOf::NodeOf;
    ExprList values;
};

struct BreakStmt : NodeOf<StmtKind::Break> {
    using NodeOf::NodeOf;
};

// The top-level statements of one chunk.
using ParsedChunk = Block;

}  // namespace eskarn::lua
