/*
 * The prepared plans of the interpreter (made in interpreterw_plans.cpp, run
 * in interpreterw_planrun.cpp): what it read once from the tokens of a
 * statement or an expression, kept in the statement's or expression's first
 * token. Block and if plans also point at the plans of the statements they
 * hold, so running them looks nothing up; each such pointer is only a guess,
 * used when the cursor is where it says.
 */
#pragma once

#include "script/interpreterw.h"
#include "script/wrappingmath.h"

#include <vector>

struct InterpreterW::PlanNode {
    // VariableAndNumber and TwoVariables are a Binary whose operands are
    // those leaves, kept in the node itself (the commonest operators).
    enum Op : uint8_t { Literal, Variable, Element, Binary, Not, Negate, VariableAndNumber, TwoVariables };
    Op op = Literal;
    int32_t kind = 0;                                 // the operator of Binary and its two forms
    int32_t value = 0;                                // Literal; VariableAndNumber's number
    const JyxToken::JyxTokenClass *name = nullptr;  // Variable, Element; the left variable of the two forms
    const JyxToken::JyxTokenClass *other = nullptr; // TwoVariables' right variable
    int32_t a = -1;                                   // Binary's left, Not's and Negate's operand, Element's index
    int32_t b = -1;                                   // Binary's right
    mutable VariableCache nameCache;                  // of name and other
    mutable VariableCache otherCache;

    // The operators' rules for two integers, as applyOperator has them; false
    // for a zero divisor (the token walk reports it).
    [[gnu::always_inline]] static bool applyRule(int32_t kind, int32_t a, int32_t b, int32_t &out)
    {
        // The commonest two before the table.
        if (kind == TokenKind::kPlus) {
            out = qx::script::wrapAdd(a, b);
            return true;
        }
        if (kind == TokenKind::kLess) {
            out = a < b ? 1 : 0;
            return true;
        }
        switch (kind) {
        case TokenKind::kTimes:
            out = qx::script::wrapMul(a, b);
            return true;
        case TokenKind::kDivide:
            if (b == 0)
                return false;
            out = VariableStore::divideInt(a, b);
            return true;
        case TokenKind::kModulo:
            if (b == 0)
                return false;
            out = VariableStore::remainderInt(a, b);
            return true;
        case TokenKind::kMinus:
            out = qx::script::wrapSub(a, b);
            return true;
        case TokenKind::kBitAnd:
            out = a & b;
            return true;
        case TokenKind::kBitOr:
            out = a | b;
            return true;
        case TokenKind::kBitXor:
            out = a ^ b;
            return true;
        case TokenKind::kShiftLeft:
            out = int32_t(uint32_t(a) << (b & 31));
            return true;
        case TokenKind::kShiftRight:
            out = a >> (b & 31);
            return true;
        case TokenKind::kLogicalAnd:
            out = a != 0 && b != 0 ? 1 : 0;
            return true;
        case TokenKind::kLogicalOr:
            out = a != 0 || b != 0 ? 1 : 0;
            return true;
        case TokenKind::kEquals:
        case TokenKind::kStrictEquals:
            out = a == b ? 1 : 0;
            return true;
        case TokenKind::kNotEquals:
        case TokenKind::kStrictNotEquals:
            out = a != b ? 1 : 0;
            return true;
        case TokenKind::kLessEqual:
            out = a <= b ? 1 : 0;
            return true;
        case TokenKind::kGreater:
            out = a > b ? 1 : 0;
            return true;
        case TokenKind::kGreaterEqual:
            out = a >= b ? 1 : 0;
            return true;
        default:
            return false;
        }
    }
};

struct InterpreterW::Plan : JyxToken::JyxTokenPlan {
    enum Statement : uint8_t {
        // The simple statements first (see runsUnwrapped).
        None, Assign, Step, ReturnNothing, ReturnValue, ElementAssign, Append, Call, Block, If, While, For
    };
    explicit Plan(uint32_t at) : start(at) {}

    uint32_t start;  // the index of the token holding the plan
    std::vector<PlanNode> nodes;
    // The expression starting here (a wanted value).
    bool expressionTried = false;
    int32_t expression = -1;
    uint32_t expressionEnd = 0;
    uint32_t expressionLevels = 0;
    PlanNode expressionRoot;  // a copy of nodes[expression], one load nearer
    // The statement starting here (no value wanted).
    bool statementTried = false;
    Statement statement = None;
    const JyxToken::JyxTokenClass *target = nullptr;  // the variable, or the called name
    VariableCache targetCache;
    int32_t step = 0;                                   // Step: +1 or -1
    // ReturnNothing, ReturnValue: no ";" where the statement ends, so that
    // skipping an optional one there leaves the cursor.
    bool quietReturn = false;
    int32_t index = -1;                                 // ElementAssign's position
    int32_t value = -1;                                 // the assigned or returned value
    PlanNode valueRoot;                                 // a copy of nodes[value]
    uint32_t statementEnd = 0;                          // after the optional ";"
    uint32_t statementLevels = 0;
    uint32_t blockClose = 0;                            // Block: the index of its "}"
    // Block: each statement has a prepared plan and usually ends where the
    // next one's starts, the last at the "}".
    bool straight = false;
    // Block: straight, and every statement is a simple one (runsUnwrapped).
    bool simple = false;
    // If: no else, its then branch a simple block followed by nothing that
    // would continue it, so that either way the if ends at quietEnd.
    bool quickIf = false;
    // Where the statement usually ends (0: unknown), and the plans of the
    // statements in a block or the parts of an if, a while or a for.
    uint32_t nextStatement = 0;
    // Where the statement usually ends with nothing after it that would
    // continue it (0: unknown); the next statement follows at nextStatement.
    uint32_t quietEnd = 0;
    std::vector<Plan *> children;
    Plan *condition = nullptr;
    Plan *thenBranch = nullptr;
    Plan *elseBranch = nullptr;
    Plan *body = nullptr;
    Plan *init = nullptr;
    Plan *increment = nullptr;
    // Call: the body plan of the one function of that name in this program,
    // valid while the program's function list has calleeSerial.
    Plan *callee = nullptr;
    uint32_t calleeSerial = 0;

    // The child plan starting at index, searched from *from onwards (the
    // children are in program order); null when none does.
    Plan *childAt(uint32_t index, size_t &from) const
    {
        while (from < children.size() && children[from]->start < index)
            ++from;
        return from < children.size() && children[from]->start == index ? children[from] : nullptr;
    }
    // Whether running the plan can throw no script exception, so that it
    // needs no wrap of its own.
    bool runsUnwrapped() const
    {
        return uint8_t(statement - Assign) <= uint8_t(ReturnValue - Assign);
    }
    // This plan when it is for the token at index, else null.
    Plan *ifAt(uint32_t index) { return start == index ? this : nullptr; }
};

[[gnu::always_inline]] inline bool InterpreterW::readPlanVariable(const JyxToken::JyxTokenClass *name,
                                                                 VariableCache &cache, int32_t &out)
{
    const VariableStore *v = lookupPlanned(name, false, cache);
    if (!v || !v->isInteger())
        return false;
    out = v->getInteger();
    return true;
}

// evaluatePlanNode with an operator between two variables or a variable and
// a number, the commonest expressions, read in place.
[[gnu::always_inline]] inline bool InterpreterW::evaluatePlanValue(const Plan &plan, int32_t index, int32_t &out)
{
    return evaluatePlanRoot(plan, plan.nodes[size_t(index)], index, out);
}

[[gnu::always_inline]] inline bool InterpreterW::evaluatePlanRoot(const Plan &plan, const PlanNode &node, int32_t index,
                                                                 int32_t &out)
{
    int32_t a = 0;
    int32_t b = node.value;
    switch (node.op) {
    case PlanNode::VariableAndNumber:
        return readPlanVariable(node.name, node.nameCache, a) && PlanNode::applyRule(node.kind, a, b, out);
    case PlanNode::TwoVariables:
        return readPlanVariable(node.name, node.nameCache, a) && readPlanVariable(node.other, node.otherCache, b)
               && PlanNode::applyRule(node.kind, a, b, out);
    default:
        return evaluatePlanNode(plan, index, out);
    }
}
