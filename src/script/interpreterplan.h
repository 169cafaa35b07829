/*
 * The prepared plans of the interpreter (interpreterw_plans.cpp): what it
 * read once from the tokens of a statement or an expression, kept in the
 * statement's or expression's first token. Block and if plans also point at
 * the plans of the statements they hold, so running them looks nothing up;
 * each such pointer is only a guess, used when the cursor is where it says.
 */
#pragma once

#include "script/interpreterw.h"

#include <vector>

struct InterpreterW::PlanNode {
    enum Op : uint8_t { Literal, Variable, Element, Binary, Not, Negate };
    Op op = Literal;
    int32_t kind = 0;                                 // the operator of Binary
    int32_t value = 0;                                // Literal
    const JyxToken::JyxTokenClass *name = nullptr;  // Variable, Element
    int32_t a = -1;                                   // Binary's left, Not's and Negate's operand, Element's index
    int32_t b = -1;                                   // Binary's right
};

struct InterpreterW::Plan : JyxToken::JyxTokenPlan {
    enum Statement : uint8_t {
        None, Assign, Step, ElementAssign, Append, Call, Block, If, While, For, ReturnNothing, ReturnValue
    };
    explicit Plan(uint32_t at) : start(at) {}

    uint32_t start;  // the index of the token holding the plan
    std::vector<PlanNode> nodes;
    // The expression starting here (a wanted value).
    bool expressionTried = false;
    int32_t expression = -1;
    uint32_t expressionEnd = 0;
    uint32_t expressionLevels = 0;
    // The statement starting here (no value wanted).
    bool statementTried = false;
    Statement statement = None;
    const JyxToken::JyxTokenClass *target = nullptr;  // the variable, or the called name
    int32_t step = 0;                                   // Step: +1 or -1
    int32_t index = -1;                                 // ElementAssign's position
    int32_t value = -1;                                 // the assigned or returned value
    uint32_t statementEnd = 0;                          // after the optional ";"
    uint32_t statementLevels = 0;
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
        return statement == Assign || statement == Step || statement == ReturnNothing || statement == ReturnValue;
    }
    // This plan when it is for the token at index, else null.
    Plan *ifAt(uint32_t index) { return start == index ? this : nullptr; }
};
