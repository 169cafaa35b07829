// Prepared plans. The code a script spends its time in (integer arithmetic on
// variables and array elements, assignments, ++ and --, calls of user
// functions) is read once into a small tree kept in its first token and then
// run without walking the tokens again. A plan only takes code whose token
// walk it repeats exactly: where a value is not an integer, a variable is
// missing, a divisor is 0 or the nesting nears its limit, it gives up before
// changing anything and the token walk runs the code, errors and all.
#include "script/interpreterplan.h"

#include <algorithm>
#include <vector>

using JyxToken::JyxTokenClass;

namespace {

// The deepest expression a plan takes.
constexpr int kMaxPlanNesting = 48;

// Whether the operator has an integer rule here (the rest stay with the
// token walk, which also reports operators without a rule).
bool hasIntegerRule(int32_t kind)
{
    // A kind let through here ends up as node.kind in PlanNode::applyRule, so the two have to
    // agree on the operators they cover.
    switch (kind) {
    case TokenKind::kTimes:
    case TokenKind::kDivide:
    case TokenKind::kModulo:
    case TokenKind::kPlus:
    case TokenKind::kMinus:
    case TokenKind::kBitAnd:
    case TokenKind::kBitOr:
    case TokenKind::kBitXor:
    case TokenKind::kShiftLeft:
    case TokenKind::kShiftRight:
    case TokenKind::kLogicalAnd:
    case TokenKind::kLogicalOr:
    case TokenKind::kEquals:
    case TokenKind::kNotEquals:
    case TokenKind::kStrictEquals:
    case TokenKind::kStrictNotEquals:
    case TokenKind::kLess:
    case TokenKind::kLessEqual:
    case TokenKind::kGreater:
    case TokenKind::kGreaterEqual:
        return true;
    default:
        return false;
    }
}

bool isIncrement(const JyxTokenClass *t)
{
    return t->kind == TokenKind::kIncrement || t->kind == TokenKind::kDecrement;
}

bool isCompoundAssign(int32_t kind)
{
    // The range test relies on the compound assignment kinds lying side by side in TokenKind, from
    // kAndAssign to kPlusAssign. A new one must be placed between them.
    return kind >= TokenKind::kAndAssign && kind <= TokenKind::kPlusAssign;
}

} // namespace

// Reads the tokens of one program into plan nodes, following the token
// walk's decisions; -1 wherever it would do something a plan does not.
class InterpreterW::PlanBuilder {
public:
    // Both arguments are kept by reference, so a builder may not outlive the program or the plan
    // whose nodes it fills. The prepare functions use it as a temporary.
    PlanBuilder(const JyxProgramStore &program, std::vector<PlanNode> &nodes)
        : m_program(program), m_nodes(nodes)
    {
    }

    // The expression evaluateExpression reads at `at`: its node, the index
    // after it and the levels of nesting it takes (an upper bound).
    int expression(uint32_t at, uint32_t &end, uint32_t &levels, int nesting);
    // Sets the statement facet of plan for the statement at `at`
    // (nesting: how many blocks and ifs enclose it).
    void statement(Plan &plan, uint32_t at, int nesting);

    // The plan of the token at index, made when missing; null past the end.
    static Plan *planOf(const JyxProgramStore &program, uint32_t index);
    // The plan's statement and expression facets, prepared once.
    static void prepareStatement(const JyxProgramStore &program, Plan &plan, int nesting);
    static void prepareExpression(const JyxProgramStore &program, Plan &plan);

private:
    void block(Plan &plan, uint32_t at, int nesting);
    void ifStatement(Plan &plan, uint32_t at, int nesting);
    void whileStatement(Plan &plan, uint32_t at, int nesting);
    void forStatement(Plan &plan, uint32_t at, int nesting);
    // Where a loop leaves the cursor: past its body, skipped as a statement.
    static uint32_t loopEnd(const Plan &body)
    {
        // A block body ends just past its "}", before any semicolon, because setEnd takes that
        // semicolon for the loop. With "}" at 20 this gives 21. Any other body has its own
        // semicolon included already.
        return body.statement == Plan::Block ? body.quietEnd : body.nextStatement;
    }
    // The prepared condition expression at index, or null.
    Plan *condition(uint32_t index) const
    {
        Plan *plan = planOf(m_program, index);
        if (!plan)
            return nullptr;
        prepareExpression(m_program, *plan);
        // An expression that cannot be planned counts as no condition at all, so callers need only
        // one null test.
        return plan->expression < 0 ? nullptr : plan;
    }
    // The statement at index with its facet prepared, or null when it
    // nests too deep to prepare now.
    Plan *child(uint32_t index, int nesting) const
    {
        // A plan that nests too deep is still returned, only unprepared and not marked as tried,
        // so it can be prepared later when it is run by itself. Callers notice it by a
        // nextStatement that does not lie past its start.
        Plan *plan = planOf(m_program, index);
        if (plan && nesting <= kMaxPlanNesting)
            prepareStatement(m_program, *plan, nesting);
        return plan;
    }
    // Records where the statement ends when it runs as usual.
    void setEnd(Plan &plan, uint32_t end) const
    {
        // nextStatement is set in any case, but quietEnd only if nothing after the statement could
        // continue it. The runners skip the expression tail on the strength of quietEnd.
        if (endsStatement(end))
            plan.quietEnd = end;
        plan.nextStatement = afterSemicolon(end);
    }
    // An if, block or return may only end where the statement ends.
    bool endsStatement(uint32_t at) const
    {
        // A binary operator after the statement would make the walk read on, as in a block
        // followed by + 1. A string literal is never taken for an operator, whatever its flags.
        const JyxTokenClass *t = tok(at);
        return endsCleanly(at) && !(t && (t->flags & JyxToken::kFlagBinary) && !t->isStringLiteral());
    }

    using Node = PlanNode;
    const JyxTokenClass *tok(uint32_t i) const { return m_program.tokenAt(i); }
    int add(const Node &node)
    {
        // Nodes refer to each other by index because the vector may move its contents when it
        // grows.
        m_nodes.push_back(node);
        return int(m_nodes.size() - 1);
    }
    // The variable read processVariable does at `at` (after the "$").
    int variableRead(uint32_t at, uint32_t &end, uint32_t &levels, int nesting);
    // An expression may only end where no enclosing level reads on.
    bool endsCleanly(uint32_t at) const
    {
        // A "(" or a member dot would carry on from the value just read; the end of the code is a
        // good end.
        const JyxTokenClass *t = tok(at);
        return !t || (t->kind != TokenKind::kOpenParen && t->kind != TokenKind::kMemberDot);
    }
    bool isSemicolon(uint32_t at) const
    {
        const JyxTokenClass *t = tok(at);
        return t && t->kind == TokenKind::kSemicolon;
    }
    // At most one semicolon is passed: with one at 13 the answer is 14, even if another follows.
    uint32_t afterSemicolon(uint32_t at) const
    {
        const JyxTokenClass *t = tok(at);
        return t && t->kind == TokenKind::kSemicolon ? at + 1 : at;
    }

    const JyxProgramStore &m_program;
    std::vector<Node> &m_nodes;
};

// An operand is followed by an operator and then the whole rest as its right side, so no
// precedence is applied: 2 * 3 + 4 in that token order becomes 2 * (3 + 4), which is 14. Levels
// grow by one for each step to the right, here 3. On -1 the outputs mean nothing, and nodes
// already added just stay unused.
int InterpreterW::PlanBuilder::expression(uint32_t at, uint32_t &end, uint32_t &levels, int nesting)
{
    // The limit also bounds how deep evaluatePlanNode calls itself when the plan runs.
    if (nesting > kMaxPlanNesting)
        return -1;
    const JyxTokenClass *token = tok(at);
    if (!token)
        return -1;
    uint32_t pos = at + 1;
    uint32_t inner = 0;
    int left = -1;
    switch (token->kind) {
    case TokenKind::kIntegerLiteral: {
        Node n;
        n.op = Node::Literal;
        n.value = token->value;
        left = add(n);
        break;
    }
    case TokenKind::kSigil:
        // pos goes in by value as the place to read and comes back through the reference as the
        // end of the read.
        left = variableRead(pos, pos, inner, nesting);
        break;
    case TokenKind::kSigilWholeExpression: {
        const JyxTokenClass *name = tok(pos);
        if (!name)
            return -1;
        Node n;
        n.op = Node::Variable;
        n.name = name;
        left = add(n);
        ++pos;
        break;
    }
    // The inner expression must stop exactly at a ")". Its levels are kept in inner and count
    // towards the whole expression.
    case TokenKind::kOpenParen: {
        uint32_t e = 0;
        left = expression(pos, e, inner, nesting + 1);
        const JyxTokenClass *close = tok(e);
        if (left < 0 || !close || close->kind != TokenKind::kCloseParen)
            return -1;
        pos = e + 1;
        break;
    }
    // With $a at 4, the tokens - $a + 1 give -(4 + 1), which is -5. The operand has already
    // checked its own end, so this case returns directly.
    case TokenKind::kNot:
    case TokenKind::kMinus: {
        // The operand is the whole rest of the expression.
        uint32_t e = 0;
        const int operand = expression(pos, e, inner, nesting + 1);
        if (operand < 0)
            return -1;
        Node n;
        n.op = token->kind == TokenKind::kNot ? Node::Not : Node::Negate;
        n.a = operand;
        end = e;
        levels = inner + 1;
        return add(n);
    }
    // Any other first token, such as a name that starts a call, leaves the expression to the token
    // walk.
    default:
        return -1;
    }
    if (left < 0)
        return -1;
    const JyxTokenClass *next = tok(pos);
    if (!next) {
        end = pos;
        levels = inner + 1;
        return left;
    }
    if (!endsCleanly(pos))
        return -1;
    // The token that ends the expression is not consumed. The caller looks at it, since it may
    // have to be a ")" or a "]".
    if (!(next->flags & JyxToken::kFlagBinary) || next->isStringLiteral()) {
        end = pos;
        levels = inner + 1;
        return left;
    }
    // An operator marked as having a string operand has no integer result to plan.
    if ((next->flags & JyxToken::kFlagStringOperand) || !hasIntegerRule(next->kind))
        return -1;
    uint32_t e = 0;
    uint32_t rightLevels = 0;
    const int right = expression(pos + 1, e, rightLevels, nesting + 1);
    if (right < 0)
        return -1;
    Node n;
    n.op = Node::Binary;
    n.kind = next->kind;
    n.a = left;
    n.b = right;
    // These references hold only until the next add, which may move the nodes, so all that is
    // needed from them is copied into n first.
    const Node &leftNode = m_nodes[size_t(left)];
    const Node &rightNode = m_nodes[size_t(right)];
    // The commonest operands are folded into the node itself, so $i < 10 is one node with the
    // name, the kind and the value 10 and needs no visit to its children. A number on the left, as
    // in 1 + $a, stays a Binary node.
    if (leftNode.op == Node::Variable && rightNode.op == Node::Literal) {
        n.op = Node::VariableAndNumber;
        n.name = leftNode.name;
        n.value = rightNode.value;
    } else if (leftNode.op == Node::Variable && rightNode.op == Node::Variable) {
        n.op = Node::TwoVariables;
        n.name = leftNode.name;
        n.other = rightNode.name;
    }
    end = e;
    // The two sides are read one after the other, so only the deeper one counts, plus one level
    // for this expression.
    levels = std::max(inner, rightLevels) + 1;
    return add(n);
}

// Takes a plain variable or one element with an integer index, for reading only. A "(" in place of
// the name means the name has to be computed, which is left to the token walk.
int InterpreterW::PlanBuilder::variableRead(uint32_t at, uint32_t &end, uint32_t &levels, int nesting)
{
    const JyxTokenClass *name = tok(at);
    const JyxTokenClass *next = tok(at + 1);
    if (!name || name->kind == TokenKind::kOpenParen)
        return -1;
    Node n;
    n.op = Node::Variable;
    n.name = name;
    uint32_t pos = at + 1;
    if (next && !next->isStringLiteral()) {
        // processPlainVariable's cases.
        if (isIncrement(next) || isCompoundAssign(next->kind))
            return -1;
        if ((next->flags & JyxToken::kFlagBinary) || next->kind == TokenKind::kCloseParen
            || next->kind == TokenKind::kCloseBracket || next->kind == TokenKind::kSemicolon
            || next->kind == TokenKind::kComma) {
            end = pos;
            levels = 0;
            return add(n);
        }
    }
    // The general reference: at most one "[integer]" step, read only.
    if (next && next->kind == TokenKind::kOpenBracket && !next->isStringLiteral()) {
        uint32_t e = 0;
        const int index = expression(pos + 1, e, levels, nesting + 1);
        const JyxTokenClass *close = tok(e);
        if (index < 0 || !close || close->kind != TokenKind::kCloseBracket)
            return -1;
        n.op = Node::Element;
        n.a = index;
        pos = e + 1;
        next = tok(pos);
    }
    // A second index or a dot would reach deeper than the single element a node can hold.
    if (next && (next->kind == TokenKind::kOpenBracket || next->kind == TokenKind::kDot) && !next->isStringLiteral())
        return -1;
    if (next && (next->kind == TokenKind::kOpenParen || next->kind == TokenKind::kMemberDot))
        return -1;
    // A string literal counts as kind 0 here, so it cannot be mistaken for an assignment operator.
    const int32_t kind = next && !next->isStringLiteral() ? next->kind : 0;
    if (kind == TokenKind::kAssign || isCompoundAssign(kind) || kind == TokenKind::kIncrement
        || kind == TokenKind::kDecrement)
        return -1;
    // Without an index, levels is not written on this path and keeps the 0 that expression starts
    // it with.
    end = pos;
    return add(n);
}

// Chooses by the first token. Each early return before plan.statement is set leaves the statement
// to the token walk, so a case may fill the plan only after all its checks have passed.
void InterpreterW::PlanBuilder::statement(Plan &plan, uint32_t at, int nesting)
{
    const JyxTokenClass *token = tok(at);
    if (!token)
        return;
    if (token->kind == TokenKind::kOpenBrace) {
        block(plan, at, nesting);
        return;
    }
    if (token->kind == TokenKind::kIf) {
        ifStatement(plan, at, nesting);
        return;
    }
    if (token->kind == TokenKind::kWhile) {
        whileStatement(plan, at, nesting);
        return;
    }
    if (token->kind == TokenKind::kFor) {
        forStatement(plan, at, nesting);
        return;
    }
    if (token->kind == TokenKind::kReturn) {
        const JyxTokenClass *next = tok(at + 1);
        if (next && next->kind == TokenKind::kSemicolon) {
            // The semicolon at at + 1 belongs to the return itself, so the end is judged from the
            // token behind it.
            if (!endsStatement(at + 2))
                return;
            plan.statement = Plan::ReturnNothing;
            // One further semicolon is taken along. For a return at 5 with semicolons at 6 and 7
            // the end is 8, and the return is quiet unless yet another stands at 8.
            plan.statementEnd = afterSemicolon(at + 2);
            plan.statementLevels = 2;
            plan.quietReturn = !isSemicolon(plan.statementEnd);
            return;
        }
        uint32_t e = 0;
        uint32_t levels = 0;
        const int value = expression(at + 1, e, levels, 2);
        if (value < 0)
            return;
        plan.statement = Plan::ReturnValue;
        plan.value = value;
        plan.statementEnd = afterSemicolon(e);
        // One level is added for the return around its expression: return $a needs 1 for the
        // variable and so 2 in all.
        plan.statementLevels = levels + 1;
        plan.quietReturn = !isSemicolon(plan.statementEnd);
        return;
    }
    // The kind of this first token already says that a name and an assignment follow, so the value
    // is read at at + 3 without looking at the token between.
    if (token->kind == TokenKind::kSigilAssignTarget) {
        const JyxTokenClass *name = tok(at + 1);
        uint32_t e = 0;
        uint32_t levels = 0;
        const int value = name ? expression(at + 3, e, levels, 2) : -1;
        if (value < 0)
            return;
        plan.statement = Plan::Assign;
        plan.target = name;
        plan.value = value;
        plan.statementEnd = afterSemicolon(e);
        plan.statementLevels = levels + 1;
        return;
    }
    if (token->kind == TokenKind::kSigil) {
        const JyxTokenClass *name = tok(at + 1);
        const JyxTokenClass *next = tok(at + 2);
        if (!name || !next || name->kind == TokenKind::kOpenParen || next->isStringLiteral())
            return;
        // An operator after the ++ or -- would use the variable in a larger expression, as in $i++
        // + 1, which a step cannot express.
        if (isIncrement(next)) {
            const JyxTokenClass *after = tok(at + 3);
            if (after && (after->flags & JyxToken::kFlagBinary) && !after->isStringLiteral())
                return;
            plan.statement = Plan::Step;
            plan.target = name;
            plan.step = next->kind == TokenKind::kIncrement ? 1 : -1;
            // For $i++; starting at 5, the semicolon is at 8 and the end at 9.
            plan.statementEnd = afterSemicolon(at + 3);
            plan.statementLevels = 1;
            return;
        }
        if (next->kind != TokenKind::kOpenBracket)
            return;
        uint32_t pos = at + 3;
        uint32_t levels = 0;
        int index = -1;
        const JyxTokenClass *close = tok(pos);
        // Empty brackets mean an append. index stays -1, which below tells the two statements
        // apart, and pos already stands at the "]".
        if (close && close->kind == TokenKind::kCloseBracket) {
            levels = 1;
        } else {
            uint32_t e = 0;
            index = expression(pos, e, levels, 3);
            close = tok(e);
            if (index < 0 || !close || close->kind != TokenKind::kCloseBracket)
                return;
            pos = e;
        }
        const JyxTokenClass *assign = tok(pos + 1);
        // Only a plain assignment is planned; a compound one or a deeper path goes to the token
        // walk.
        if (!assign || assign->kind != TokenKind::kAssign || assign->isStringLiteral())
            return;
        uint32_t e = 0;
        uint32_t valueLevels = 0;
        const int value = expression(pos + 2, e, valueLevels, 2);
        if (value < 0)
            return;
        plan.statement = index < 0 ? Plan::Append : Plan::ElementAssign;
        plan.target = name;
        plan.index = index;
        plan.value = value;
        plan.statementEnd = afterSemicolon(e);
        // The index and the value are read in turn, so the deeper one counts. For $a[$i] = 1 both
        // need 1, which makes 3.
        plan.statementLevels = std::max(levels, valueLevels) + 2;
        return;
    }
    // Only calls with empty brackets are planned, because runDirectCall has no step that passes
    // arguments. With the name at 10 the call ends at 13, or at 14 with its semicolon.
    if (token->kind == TokenKind::kName && token->called && !token->isStringLiteral()) {
        const JyxTokenClass *open = tok(at + 1);
        const JyxTokenClass *close = tok(at + 2);
        const JyxTokenClass *after = tok(at + 3);
        if (!open || open->kind != TokenKind::kOpenParen || !close || close->kind != TokenKind::kCloseParen)
            return;
        // A call whose result is used further, by another call, a member or an operator, is no
        // statement of its own.
        if (after
            && (after->kind == TokenKind::kOpenParen || after->kind == TokenKind::kMemberDot
                || ((after->flags & JyxToken::kFlagBinary) && !after->isStringLiteral())))
            return;
        plan.statement = Plan::Call;
        plan.target = token;
        plan.statementEnd = afterSemicolon(at + 3);
        // Only the call's own level is counted. The levels of the function and its body are taken
        // when it runs.
        plan.statementLevels = 1;
    }
}

// The "{" token holds the index of its "}" when flagged. The block is accepted before its children
// are looked at, so one that cannot be planned costs only the fast loop and not the whole block.
void InterpreterW::PlanBuilder::block(Plan &plan, uint32_t at, int nesting)
{
    const JyxTokenClass *open = tok(at);
    if (!(open->flags & JyxToken::kFlagRelatedIndex))
        return;
    const uint32_t close = uint32_t(open->value);
    if (close <= at || !endsStatement(close + 1))
        return;
    plan.statement = Plan::Block;
    plan.blockClose = close;
    setEnd(plan, close + 1);
    uint32_t pos = at + 1;
    while (pos < close) {
        Plan *statement = child(pos, nesting + 1);
        if (!statement)
            break;
        // A child is kept even if its end is unknown, since it can still run from its plan. The
        // list then stops there, and runBlockStatements handles what comes after it.
        plan.children.push_back(statement);
        if (statement->nextStatement <= pos)
            break;
        pos = statement->nextStatement;
    }
    // Straight means that the children's planned ends lead from one to the next and exactly onto
    // the "}". An empty block has pos at close from the start, so it is both straight and simple.
    plan.straight = pos == close;
    plan.simple = plan.straight
                  && std::all_of(plan.children.begin(), plan.children.end(),
                                 [](const Plan *statement) { return statement->runsUnwrapped(); });
}

// From the moment the kind is set, an early return still leaves a usable If plan. It only lacks a
// recorded end, which is then found while running.
void InterpreterW::PlanBuilder::ifStatement(Plan &plan, uint32_t at, int nesting)
{
    Plan *condition = planOf(m_program, at + 1);
    if (!condition)
        return;
    prepareExpression(m_program, *condition);
    if (condition->expression < 0)
        return;
    plan.statement = Plan::If;
    plan.condition = condition;
    plan.thenBranch = child(condition->expressionEnd, nesting + 1);
    // Without a known end of the first branch there is no telling where an else would be.
    if (!plan.thenBranch || plan.thenBranch->nextStatement <= condition->expressionEnd)
        return;
    const uint32_t after = plan.thenBranch->nextStatement;
    const JyxTokenClass *next = tok(after);
    // How an elseif chain ends is not worked out here, so such an if always goes through the
    // general tail.
    if (next && next->kind == TokenKind::kElseIf)
        return;
    if (!next || next->kind != TokenKind::kElse) {
        setEnd(plan, after);
        const Plan &then = *plan.thenBranch;
        // The block, its optional semicolon and the if must all end at one place, for runQuickIf
        // jumps there unchecked. With "}" at 20 all of them are 21; a semicolon at 21 moves the
        // block's nextStatement to 22 and rules the quick form out.
        plan.quickIf = then.statement == Plan::Block && then.simple && then.quietEnd == then.blockClose + 1
                       && then.nextStatement == then.quietEnd && plan.quietEnd == then.nextStatement;
        return;
    }
    plan.elseBranch = child(after + 1, nesting + 1);
    if (plan.elseBranch && plan.elseBranch->nextStatement > after + 1)
        setEnd(plan, plan.elseBranch->nextStatement);
}

void InterpreterW::PlanBuilder::whileStatement(Plan &plan, uint32_t at, int nesting)
{
    Plan *test = condition(at + 1);
    if (!test)
        return;
    // A planned condition is enough for the loop to be run as While. The body's plan may be
    // missing, and then no quiet end is recorded.
    plan.statement = Plan::While;
    plan.condition = test;
    plan.body = child(test->expressionEnd, nesting + 1);
    if (plan.body && plan.body->nextStatement > test->expressionEnd)
        setEnd(plan, loopEnd(*plan.body));
}

void InterpreterW::PlanBuilder::forStatement(Plan &plan, uint32_t at, int nesting)
{
    // The parts are found as the loop finds them; each is only a guess.
    const JyxTokenClass *open = tok(at + 1);
    if (!open || open->kind != TokenKind::kOpenParen || !(open->flags & JyxToken::kFlagRelatedIndex))
        return;
    const uint32_t close = uint32_t(open->value);
    uint32_t conditionAt = at + 2;
    const JyxTokenClass *first = tok(conditionAt);
    // For for ($i = 0; $i < 10; $i++) with the keyword at 0, the first part starts at 2 and its
    // semicolon is at 6, so the condition is at 7. An empty first part is just a semicolon to step
    // over.
    if (first && first->kind != TokenKind::kSemicolon) {
        plan.init = child(conditionAt, nesting + 1);
        if (!plan.init || plan.init->nextStatement <= conditionAt)
            return;
        conditionAt = plan.init->nextStatement;
    } else {
        ++conditionAt;
    }
    plan.statement = Plan::For;
    plan.condition = condition(conditionAt);
    if (!plan.condition)
        return;
    // The condition ends at its semicolon, which is passed here: at 11 in the same loop, so the
    // last part starts at 12. If that is already the ")", there is no last part.
    const uint32_t incrementAt = plan.condition->expressionEnd + 1;
    if (incrementAt < close)
        plan.increment = child(incrementAt, nesting + 1);
    plan.body = child(close + 1, nesting + 1);
    if (plan.body && plan.body->nextStatement > close + 1)
        setEnd(plan, loopEnd(*plan.body));
}

// The token owns its plan, and the pointers between plans do not. One plan serves the token both
// as the start of a statement and as the start of an expression. The cast relies on nothing but a
// Plan being stored there.
InterpreterW::Plan *InterpreterW::PlanBuilder::planOf(const JyxProgramStore &program, uint32_t index)
{
    JyxTokenClass *token = program.tokenAt(index);
    if (!token)
        return nullptr;
    if (!token->plan)
        token->plan = std::make_unique<Plan>(index);
    return static_cast<Plan *>(token->plan.get());
}

void InterpreterW::PlanBuilder::prepareStatement(const JyxProgramStore &program, Plan &plan, int nesting)
{
    if (plan.statementTried)
        return;
    // Marked before the work starts, so code that cannot be planned is tried once and not on each
    // run.
    plan.statementTried = true;
    PlanBuilder(program, plan.nodes).statement(plan, plan.start, nesting);
    // The root is copied into the plan so that evaluatePlanRoot gets it without going through the
    // node list. This has to wait until the nodes are complete.
    if (plan.value >= 0)
        plan.valueRoot = plan.nodes[size_t(plan.value)];
    // The compound kinds had their nextStatement set by setEnd where it could be found. The simple
    // ones end at statementEnd, and the enclosing block follows nextStatement for both.
    if (plan.statement != Plan::None && plan.statement != Plan::Block && plan.statement != Plan::If
        && plan.statement != Plan::While && plan.statement != Plan::For)
        plan.nextStatement = plan.statementEnd;
}

void InterpreterW::PlanBuilder::prepareExpression(const JyxProgramStore &program, Plan &plan)
{
    if (plan.expressionTried)
        return;
    plan.expressionTried = true;
    // The nodes go to the same list the statement uses. Indexes already handed out stay valid, as
    // nodes are only appended.
    plan.expression = PlanBuilder(program, plan.nodes).expression(plan.start, plan.expressionEnd, plan.expressionLevels, 1);
    if (plan.expression >= 0)
        plan.expressionRoot = plan.nodes[size_t(plan.expression)];
}

InterpreterW::Plan *InterpreterW::planAt(JyxProgramStore *cursor)
{
    return PlanBuilder::planOf(*cursor, cursor->cursor);
}

// False means a value was not to be had as an integer; nothing in the script has changed, but out
// may have been written and must not be used.
bool InterpreterW::evaluatePlanNode(const Plan &plan, int32_t index, int32_t &out)
{
    const PlanNode &node = plan.nodes[size_t(index)];
    switch (node.op) {
    case PlanNode::Literal:
        out = node.value;
        return true;
    case PlanNode::Variable:
        return readPlanVariable(node.name, node.nameCache, out);
    case PlanNode::Element: {
        int32_t position = 0;
        // The sign is checked before the cast, as -1 would turn into 4294967295.
        if (!evaluatePlanNode(plan, node.a, position) || position < 0)
            return false;
        // The lookup does not create the variable. A missing variable, one that is no array, an
        // empty position and an element that is no integer all make the plan give up.
        const VariableStore *v = lookupCached(node.name, false);
        const VariableStore::ArrayData *array = v ? v->getArray() : nullptr;
        const VariableStore *element = array ? array->at(uint32_t(position)) : nullptr;
        if (!element || !element->isInteger())
            return false;
        out = element->getInteger();
        return true;
    }
    case PlanNode::Binary: {
        // Leaves are read in place: most operands are one.
        int32_t a = 0;
        int32_t b = 0;
        const PlanNode &left = plan.nodes[size_t(node.a)];
        const PlanNode &right = plan.nodes[size_t(node.b)];
        // The comma expression stores the literal and yields false, meaning no failure. Both sides
        // are read even for a logical operator, which does no harm because planned operands have
        // no effects.
        if (left.op == PlanNode::Variable ? !readPlanVariable(left.name, left.nameCache, a)
                                          : left.op == PlanNode::Literal ? (a = left.value, false)
                                                                         : !evaluatePlanNode(plan, node.a, a))
            return false;
        if (right.op == PlanNode::Literal)
            b = right.value;
        else if (right.op == PlanNode::Variable ? !readPlanVariable(right.name, right.nameCache, b)
                                                : !evaluatePlanNode(plan, node.b, b))
            return false;
        return PlanNode::applyRule(node.kind, a, b, out);
    }
    case PlanNode::VariableAndNumber:
    case PlanNode::TwoVariables:
        return evaluatePlanValue(plan, index, out);
    case PlanNode::Not:
        if (!evaluatePlanNode(plan, node.a, out))
            return false;
        out = out == 0 ? 1 : 0;
        return true;
    case PlanNode::Negate:
        if (!evaluatePlanNode(plan, node.a, out))
            return false;
        // Negated as unsigned because the smallest integer has no positive counterpart:
        // -2147483648 comes out as itself instead of overflowing.
        out = int32_t(0u - uint32_t(out));
        return true;
    }
    return false;
}

// The plan passed in is only a hint and is used if it starts at the cursor; otherwise the token's
// own plan is taken. On false the cursor has not moved, so the caller can read the expression from
// the tokens.
bool InterpreterW::runIntegerPlan(JyxProgramStore *cursor, int32_t &value, Plan *plan)
{
    if (!m_plansEnabled || cursor->hasError())
        return false;
    if (!plan || plan->start != cursor->cursor)
        plan = planAt(cursor);
    if (!plan)
        return false;
    PlanBuilder::prepareExpression(*cursor, *plan);
    // The levels are tested before evaluation, so code near the nesting limit is left to the token
    // walk, which checks each level.
    if (plan->expression < 0 || !levelsAvailable(plan->expressionLevels)
        || !evaluatePlanNode(*plan, plan->expression, value))
        return false;
    cursor->cursor = plan->expressionEnd;
    return true;
}

bool InterpreterW::runExpressionPlan(VariableStore *destination, JyxProgramStore *cursor)
{
    int32_t value = 0;
    if (!runIntegerPlan(cursor, value))
        return false;
    // The destination is written only after success, so a declined plan leaves its old value for
    // the token walk.
    destination->setInteger(value);
    return true;
}

bool InterpreterW::runStatementPlan(VariableStore *destination, JyxProgramStore *cursor)
{
    if (!m_plansEnabled || cursor->stopFlag || cursor->hasError())
        return false;
    Plan *plan = planAt(cursor);
    if (!plan)
        return false;
    // The first visit prepares the statement with all it contains, counted from nesting 0; later
    // visits find it marked as tried.
    PlanBuilder::prepareStatement(*cursor, *plan, 0);
    return runPlan(*plan, destination, cursor);
}

// Finds the body of a function that can be run in place: one definition of the name, no parameters
// and a block as body. The answer, null included, is kept in the call's plan until the function
// list's serial changes.
InterpreterW::Plan *InterpreterW::directCallee(Plan &call, JyxProgramStore *cursor)
{
    // The body is run by moving this cursor to it, so the function has to lie in the same program.
    if (cursor != program.get())
        return nullptr;
    const uint32_t serial = cursor->functionListSerial();
    if (serial == 0)
        return nullptr;
    if (call.calleeSerial == serial)
        return call.callee;
    // Stored before the search, so that each early return below is remembered as null too and the
    // search is not repeated at each call.
    call.calleeSerial = serial;
    call.callee = nullptr;
    const StrStoreW &name = *call.target;
    const int entry = cursor->findFunction(name, 0);
    // With a second function of the same name the choice is left to processFunctionCall.
    if (entry < 0 || cursor->nextFunction(entry, name) >= 0)
        return nullptr;
    // "(" and ")" of the definition, then a block.
    const uint32_t at = uint32_t(cursor->functionList->items[entry]->ownerValue);
    const JyxTokenClass *open = cursor->tokenAt(at);
    const JyxTokenClass *close = cursor->tokenAt(at + 1);
    // A ")" straight after the "(" means no parameters, which is what lets the call skip binding
    // arguments.
    if (!open || open->kind != TokenKind::kOpenParen || !close || close->kind != TokenKind::kCloseParen)
        return nullptr;
    Plan *body = PlanBuilder::planOf(*cursor, at + 2);
    if (!body)
        return nullptr;
    PlanBuilder::prepareStatement(*cursor, *body, 0);
    // runDirectCall and its callers use the plan's blockClose and run it as a block, so no other
    // kind may be returned.
    if (body->statement != Plan::Block)
        return nullptr;
    call.callee = body;
    return body;
}
