// The expression language: operator table, variable sets, parser, tree evaluation and flat programs.
//
// [SECTION] Operator table
// [SECTION] Variable sets
// [SECTION] Tree evaluation
// [SECTION] Parser
// [SECTION] Flat programs
// [SECTION] Block program
#include "networks/expressions/ZeExpression.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// [SECTION] Operator table

constexpr double kExprTolerance = 1e-10;
// The f01 and ffrom01 rows map 20..20000 to 0..1 on a logarithmic scale with these: 20000 / 20 is
// 1000, so f01(200) = (ln 200 - ln 20) / ln 1000 = 1/3. Dividing by ln 1000 is done by multiplying
// with kInvLn1000, so the two values must change together.
constexpr double kLn20 = 2.995732273553991;
constexpr double kLn1000 = 6.907755278982137;
constexpr double kInvLn1000 = 0.14476482730108395;
constexpr double kLn20000 = 9.903487552536127;
// 20 / ln 10, the factor from a natural logarithm to decibels, and below it its reciprocal. todb
// and fromdb undo each other only while these two stay reciprocal.
constexpr double kDbPerNeper = 8.685889638065037;
constexpr double kNeperPerDb = 0.11512925464970228;

// A NaN is false: only a magnitude of at least the tolerance is true.
inline bool ExprIsTrue(double v) noexcept
{
    return std::fabs(v) >= kExprTolerance;
}

// The upper bound is applied first, so lo wins when the bounds are reversed: limit(5, 10, 0) goes
// 5 -> 0 -> 10. fmin drops a NaN in favour of the other argument, so a NaN v comes out as hi.
inline double ExprClamp(double v, double lo, double hi) noexcept
{
    return std::fmax(std::fmin(v, hi), lo);
}

// Raises zero, negative numbers and NaN (which fmax ignores) to 1e-10, so the logarithms built on
// it stay finite: ln(-3) gives ln(1e-10), about -23.03.
inline double ExprAtLeastTolerance(double v) noexcept
{
    return std::fmax(v, kExprTolerance);
}

inline double ExprLn(double v) noexcept
{
    return std::log(ExprAtLeastTolerance(v));
}

// Rows are written as captureless lambdas so that the table reads like the language's reference.
using ExprF1 = double (*)(const double*);
using ExprF2 = double (*)(const double*, const double*);
using ExprF3 = double (*)(const double*, const double*, const double*);

// Each of the three row builders sets the one function pointer that matches its arity and leaves
// the others null, so a caller has to look at arity before it calls through a row.
constexpr ZeExpressionOperator ExprUnary(const char* name, int32_t precedence, bool isFunction, ExprF1 f)
{
    return {1, precedence, isFunction, name, f, nullptr, nullptr};
}
constexpr ZeExpressionOperator ExprBinary(const char* name, int32_t precedence, bool isFunction, ExprF2 f)
{
    return {2, precedence, isFunction, name, nullptr, f, nullptr};
}
constexpr ZeExpressionOperator ExprTernary(const char* name, int32_t precedence, bool isFunction, ExprF3 f)
{
    return {3, precedence, isFunction, name, nullptr, nullptr, f};
}

// The remainder lies in 0..4294967294 and the factor is the reciprocal of 4294967295, so the
// result runs from 0 to just below x (or just above it for a negative x). Each call advances the
// global generator, which makes the order of evaluation visible in expressions that use rand.
double ExprRandom(const double* x) noexcept
{
    const uint64_t s = ZeGlobalRandom::Step();
    const double u = static_cast<double>((s >> 16) % 4294967295ull);
    return (u * *x) * 2.3283064370807974e-10;
}

// Compares exactly, without the tolerance the logical operators use: sgn(1e-20) is 1. A NaN fails
// both comparisons with zero, so without its own test it would fall through to 1.
double ExprSign(const double* x) noexcept
{
    if (*x < 0)
        return -1.0;
    if (*x == 0 || std::isnan(*x))
        return 0.0;
    return 1.0;
}

// A lower precedence number binds tighter. Row order matters twice: the parser takes the first row
// whose name matches, so the prefix "-" has to stand before the infix one, and flat programs
// identify an operator by its index here, which ExprRow repeats for the first rows.
const ZeExpressionOperator kOperators[ZeExpression::kOperatorCount] = {
    ExprUnary("-", 0, false, [](const double* x) { return -*x; }),
    // 1 only when abs(x) < 1e-10: a NaN is not near zero, so "!" of a NaN is 0.
    ExprUnary("!", 0, false, [](const double* x) { return std::fabs(*x) < kExprTolerance ? 1.0 : 0.0; }),
    ExprBinary("+", 40, false, [](const double* x, const double* y) { return *x + *y; }),
    ExprBinary("-", 40, false, [](const double* x, const double* y) { return *x - *y; }),
    ExprBinary("*", 30, false, [](const double* x, const double* y) { return *x * *y; }),
    ExprBinary("/", 30, false,
               [](const double* x, const double* y)
               {
                   // A divisor closer to zero than 1e-10 is replaced by 1e-10 with its sign kept,
                   // so 1/0 gives 1e10 and not infinity. A NaN divisor fails both comparisons and
                   // becomes +1e-10.
                   const double d = std::fabs(*y) >= kExprTolerance ? *y : (*y < 0 ? -kExprTolerance : kExprTolerance);
                   return *x / d;
               }),
    ExprBinary("^", 20, false, [](const double* x, const double* y) { return std::pow(*x, *y); }),
    ExprBinary("%", 20, false,
               [](const double* x, const double* y) { return std::fmod(*x, std::fmax(*y, kExprTolerance)); }),
    ExprBinary("max", 10, true, [](const double* x, const double* y) { return std::fmax(*x, *y); }),
    ExprBinary("min", 10, true, [](const double* x, const double* y) { return std::fmin(*x, *y); }),
    ExprTernary("limit", 10, true,
                [](const double* x, const double* y, const double* z) { return ExprClamp(*x, *y, *z); }),
    ExprTernary("to01", 10, true,
                [](const double* x, const double* y, const double* z)
                { return ExprClamp((*x - *y) / (*z - *y), 0, 1); }),
    ExprTernary("from01", 10, true,
                [](const double* x, const double* y, const double* z)
                { return ExprClamp(*y + *x * (*z - *y), *y, *z); }),
    ExprTernary("tom11", 10, true,
                [](const double* x, const double* y, const double* z)
                { return 2 * ExprClamp((*x - *y) / (*z - *y), 0, 1) - 1; }),
    ExprTernary("fromm11", 10, true,
                [](const double* x, const double* y, const double* z)
                { return ExprClamp(*y + (*z - *y) * (0.5 * *x + 0.5), *y, *z); }),
    ExprUnary("sqrt", 10, true, [](const double* x) { return std::sqrt(std::fmax(0.0, *x)); }),
    ExprUnary("sqr", 10, true, [](const double* x) { return *x * *x; }),
    ExprUnary("abs", 10, true, [](const double* x) { return std::fabs(*x); }),
    ExprUnary("exp", 10, true, [](const double* x) { return std::exp(*x); }),
    ExprUnary("sin", 10, true, [](const double* x) { return std::sin(*x); }),
    ExprUnary("cos", 10, true, [](const double* x) { return std::cos(*x); }),
    ExprUnary("tan", 10, true, [](const double* x) { return std::tan(*x); }),
    ExprUnary("sinh", 10, true, [](const double* x) { return std::sinh(*x); }),
    ExprUnary("cosh", 10, true, [](const double* x) { return std::cosh(*x); }),
    ExprUnary("tanh", 10, true, [](const double* x) { return std::tanh(*x); }),
    ExprUnary("inv", 10, true, [](const double* x) { return 1.0 / *x; }),
    ExprUnary("asin", 10, true, [](const double* x) { return std::asin(*x); }),
    ExprUnary("acos", 10, true, [](const double* x) { return std::acos(*x); }),
    ExprUnary("atan", 10, true, [](const double* x) { return std::atan(*x); }),
    ExprUnary("ln", 10, true, [](const double* x) { return ExprLn(*x); }),
    ExprUnary("log10", 10, true, [](const double* x) { return std::log10(ExprAtLeastTolerance(*x)); }),
    ExprBinary("log", 10, true, [](const double* x, const double* y) { return ExprLn(*x) / ExprLn(*y); }),
    ExprUnary("sgn", 10, true, &ExprSign),
    ExprUnary("floor", 10, true, [](const double* x) { return std::floor(*x); }),
    ExprUnary("ceil", 10, true, [](const double* x) { return std::ceil(*x); }),
    // nearbyint under the default rounding mode takes halves to the even neighbour.
    ExprUnary("round", 10, true, [](const double* x) { return std::nearbyint(*x); }),
    ExprUnary("rand", 10, true, &ExprRandom),
    ExprUnary("f01", 10, true, [](const double* x) { return ExprClamp((ExprLn(*x) - kLn20) * kInvLn1000, 0, 1); }),
    ExprUnary("ffrom01", 10, true, [](const double* x) { return std::exp(*x * kLn1000 + kLn20); }),
    ExprUnary("ffrom01limit", 10, true,
              [](const double* x) { return std::exp(ExprClamp(*x * kLn1000 + kLn20, kLn20, kLn20000)); }),
    ExprTernary("f01range", 10, true,
                [](const double* x, const double* y, const double* z)
                {
                    // All three are raised to the tolerance before the quotients are formed, so no
                    // logarithm sees zero or a negative number: f01range(200, 20, 20000) = ln 10 /
                    // ln 1000 = 1/3. When y equals z the divisor is ln 1 = 0, and the clamp turns
                    // the infinity or NaN into 0 or 1.
                    const double xs = ExprAtLeastTolerance(*x), ys = ExprAtLeastTolerance(*y),
                                 zs = ExprAtLeastTolerance(*z);
                    return ExprClamp(std::log(xs / ys) / std::log(zs / ys), 0, 1);
                }),
    ExprTernary("ffrom01range", 10, true,
                [](const double* x, const double* y, const double* z)
                {
                    // Interpolates between the logarithms of the ends: x = 0.5 over 20..20000
                    // gives 20 * sqrt(1000), about 632.5. x is not limited here, so x = 2 goes on
                    // past the range to 20 * 1000 * 1000.
                    const double ys = ExprAtLeastTolerance(*y), zs = ExprAtLeastTolerance(*z);
                    return std::exp(std::log(ys) + *x * std::log(zs / ys));
                }),
    ExprTernary("ffrom01rangelimit", 10, true,
                [](const double* x, const double* y, const double* z)
                {
                    // Same curve as ffrom01range, clamped while still in logarithms. As in
                    // ExprClamp the lower bound wins, so with z below y the result is y whatever x
                    // is.
                    const double ys = ExprAtLeastTolerance(*y), zs = ExprAtLeastTolerance(*z);
                    return std::exp(ExprClamp(std::log(ys) + *x * std::log(zs / ys), std::log(ys), std::log(zs)));
                }),
    ExprUnary("todb", 10, true, [](const double* x) { return ExprLn(*x) * kDbPerNeper; }),
    ExprUnary("fromdb", 10, true, [](const double* x) { return std::exp(*x * kNeperPerDb); }),
    // Equal only when the difference is known to be small: a NaN difference is not equal.
    ExprBinary("==", 50, false,
               [](const double* x, const double* y) { return std::fabs(*x - *y) < kExprTolerance ? 1.0 : 0.0; }),
    ExprBinary("!=", 50, false, [](const double* x, const double* y) { return ExprIsTrue(*x - *y) ? 1.0 : 0.0; }),
    ExprBinary("<", 50, false, [](const double* x, const double* y) { return *y - kExprTolerance > *x ? 1.0 : 0.0; }),
    ExprBinary("<=", 50, false, [](const double* x, const double* y) { return *y + kExprTolerance >= *x ? 1.0 : 0.0; }),
    ExprBinary(">", 50, false, [](const double* x, const double* y) { return *x - kExprTolerance > *y ? 1.0 : 0.0; }),
    ExprBinary(">=", 50, false, [](const double* x, const double* y) { return *x + kExprTolerance >= *y ? 1.0 : 0.0; }),
    ExprBinary("&&", 60, false,
               [](const double* x, const double* y) { return ExprIsTrue(*x) && ExprIsTrue(*y) ? 1.0 : 0.0; }),
    ExprBinary("||", 60, false,
               [](const double* x, const double* y) { return ExprIsTrue(*x) || ExprIsTrue(*y) ? 1.0 : 0.0; }),
    ExprBinary("^^", 60, false,
               [](const double* x, const double* y) { return ExprIsTrue(*x) != ExprIsTrue(*y) ? 1.0 : 0.0; }),
    {0, 100, false, "?", nullptr, nullptr, nullptr},
    ExprTernary(":", 100, false,
                [](const double* x, const double* y, const double* z) { return ExprIsTrue(*x) ? *y : *z; }),
};

// Row indexes the flat program runs without an indirect call.
enum ExprRow : int32_t
{
    // These must equal the positions of the rows in kOperators. Both Emit methods compare them
    // with a row index obtained by pointer subtraction, so a row inserted above "*" without a
    // change here would make a step run the wrong arithmetic.
    kNegate = 0,
    kAdd = 2,
    kSubtract = 3,
    kMultiply = 4,
};

// Declared noreturn because callers go on after the check as if the condition could not hold;
// nothing after an ExprFail call handles the bad case.
[[noreturn]] void ExprFail(const char* pattern, const ZeString& argument)
{
    throw ZeException(ZeString(), ZeFormatter(ZeString::FromUTF8(pattern)).AddString(argument), 0);
}

[[noreturn]] void ExprFail(const char* pattern, const ZeString& a0, const ZeString& a1)
{
    throw ZeException(ZeString(), ZeFormatter(ZeString::FromUTF8(pattern)).AddString(a0).AddString(a1), 0);
}

inline bool ExprIsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

inline bool ExprIsLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Ends an operator token (the token's first character always belongs to it).
inline bool ExprEndsToken(char16_t c) noexcept
{
    // A minus or exclamation mark ends the token before it so that a prefix operator can follow an
    // infix one: "a*-b" splits into "*" and "-", and "a&&!b" into "&&" and "!". "!=" still reads
    // as one token, since its "!" comes first and "=" ends nothing.
    return ExprIsLetter(c) || ExprIsDigit(c) || c == u'(' || c == u'-' || c == u'!' || c == u',';
}

// Paired by index with kConstantValues. The parser looks here before it looks at operators and
// variables, so a variable called "e" or "pi" in any letter case cannot be reached from an
// expression.
const ZeString kConstantNames[] = {ZeString("pi"), ZeString("e"), ZeString("ln2"), ZeString("sqrt2")};
constexpr double kConstantValues[] = {3.141592653589793, 2.718281828459045, 0.6931471805599453, 1.4142135623730951};

} // namespace

// [SECTION] Variable sets

ZeExpressionVariables::ZeExpressionVariables() = default;
ZeExpressionVariables::~ZeExpressionVariables() = default;

// The first kBlock records live in the object, the rest in heap blocks of kBlock each: index
// kBlock + 3 is slot 3 of m_blocks[0]. Growing adds a block and moves no record, which is what
// keeps the addresses handed out by Add and held by compiled programs usable.
const ZeExpressionVariables::Record& ZeExpressionVariables::RecordAt(int32_t index) const noexcept
{
    ZE_ASSERT(index >= 0 && index < m_count && "variable index out of range");
    if (index < kBlock)
        return m_inline[index];
    return m_blocks[static_cast<size_t>(index / kBlock - 1)][index % kBlock];
}

ZeExpressionVariables::Record& ZeExpressionVariables::RecordAt(int32_t index) noexcept
{
    return const_cast<Record&>(static_cast<const ZeExpressionVariables*>(this)->RecordAt(index));
}

// Returns the address of the variable's own value, which later calls to Add leave in place. Names
// are not tested for duplicates; Find returns the first match, so a second variable with the same
// name is reachable by index but not from an expression.
double* ZeExpressionVariables::Add(const ZeString& name, double value)
{
    // A new block is due exactly when the count is a non-zero multiple of kBlock, that is when the
    // inline records or the last block are full. It has to exist before RecordAt is asked for the
    // new index.
    if (m_count >= kBlock && m_count % kBlock == 0)
        m_blocks.push_back(std::make_unique<Record[]>(kBlock));
    m_names.Add(name);
    // The count is raised before RecordAt runs its body, so the new index already passes the range
    // assertion there.
    Record& r = RecordAt(m_count++);
    r.value = value;
    r.source = &r.value;
    r.external = false;
    return &r.value;
}

// Only the names are reserved: the records grow block by block and gain nothing from a size known
// in advance.
void ZeExpressionVariables::Reserve(int32_t count)
{
    m_names.Reserve(count);
}

// Makes the variable read from memory owned by the caller, which must outlive its use here; null
// returns it to its own value. A compiled program holds the address it was given by Compile, so
// after a change of source it has to be compiled again to follow.
void ZeExpressionVariables::SetSource(int32_t index, const double* source) noexcept
{
    Record& r = RecordAt(index);
    r.external = source != nullptr;
    r.source = source ? source : &r.value;
}

const ZeString& ZeExpressionVariables::GetName(int32_t index) const
{
    return m_names[index];
}

// A linear search without regard to letter case, meant for parsing: nodes store the index, so
// evaluation needs no lookup by name. Returns -1 when the name is not there.
int32_t ZeExpressionVariables::Find(const ZeString& name) const noexcept
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_names[i].EqualsNoCase(name))
            return i;
    return -1;
}

// [SECTION] Tree evaluation

ZeExpressionNode::~ZeExpressionNode() = default;

double ZeExpressionConstant::Evaluate(const ZeExpressionVariables&) const noexcept
{
    return value;
}

double ZeExpressionVariable::Evaluate(const ZeExpressionVariables& variables) const noexcept
{
    return variables.GetValue(index);
}

double ZeExpressionUnary::Evaluate(const ZeExpressionVariables& variables) const noexcept
{
    const double x = first->Evaluate(variables);
    return op->evaluate1(&x);
}

double ZeExpressionBinary::Evaluate(const ZeExpressionVariables& variables) const noexcept
{
    // The second operand is evaluated before the first. With rand this order decides which operand
    // gets which draw, and ZeExpressionProgram::Emit repeats it for trees that draw random
    // numbers.
    const double y = second->Evaluate(variables);
    const double x = first->Evaluate(variables);
    return op->evaluate2(&x, &y);
}

double ZeExpressionTernary::Evaluate(const ZeExpressionVariables& variables) const noexcept
{
    // All three operands are evaluated, last first, also for the conditional ":" operator: there
    // is no short cut, so a rand in the branch not chosen still advances the generator.
    const double z = third->Evaluate(variables);
    const double y = second->Evaluate(variables);
    const double x = first->Evaluate(variables);
    return op->evaluate3(&x, &y, &z);
}

// [SECTION] Parser

const ZeExpressionOperator* ZeExpression::GetOperators() noexcept
{
    return kOperators;
}

// Takes the text by value because the white space is stripped from it; positions and error
// messages refer to the stripped text. The caller owns the returned tree and has to delete it.
ZeExpressionNode* ZeExpression::Parse(ZeString text, const ZeExpressionVariables& variables)
{
    text.RemoveWhiteSpace();
    int32_t position = 0;
    int32_t treeDepth = 0;
    std::unique_ptr<ZeExpressionNode> root = ParseLevel(text, variables, position, 0, treeDepth);
    // A closing bracket or comma ends a level even when no bracket was opened, so the top level
    // can return early: "1)+2" stops behind the bracket at position 2 of 4 and is refused here.
    if (position < text.Length())
        ExprFail("Expression '{0}' terminated before ending.", text);
    return root.release();
}

namespace
{
const ZeExpressionOperator* ExprOperatorOf(const ZeExpressionNode* node) noexcept
{
    if (auto* u = dynamic_cast<const ZeExpressionUnary*>(node))
        return u->op;
    if (auto* b = dynamic_cast<const ZeExpressionBinary*>(node))
        return b->op;
    // The cast is unchecked: this may be given unary, binary and ternary nodes only, which are the
    // kinds ParseLevel puts on the operator stack.
    return static_cast<const ZeExpressionTernary*>(node)->op;
}
} // namespace

// Gives waiting operators their operands, newest first, until one binds looser than limit. In
// 2+3*4 the "+" (40) stays when "*" (30) arrives, so the final call builds 3*4 first. Equal
// precedence is reduced too, which makes operators group to the left: 8-3-2 is (8-3)-2, and 2^3^2
// is (2^3)^2 = 64.
void ZeExpression::ReduceOperators(const ZeString& text, Stacks& stacks, bool allowMissing, int32_t limit)
{
    NodeStack& operands = stacks.operands;
    NodeStack& operators = stacks.operators;
    while (!operators.empty())
    {
        ZeExpressionNode* top = operators.back().get();
        const ZeExpressionOperator* op = ExprOperatorOf(top);
        if (op->precedence > limit)
            return;
        const size_t arity = static_cast<size_t>(op->arity);
        // A prefix operator binds tighter than any infix one: its operand is the one that follows
        // it, never one waiting before it (3+-max(1,2) negates the maximum, not the 3).
        const bool isPrefix = arity == 1 && !op->isFunction;
        // bases holds the number of operands present when the operator was pushed. In 3+-max(1,2)
        // the "-" is pushed with one operand waiting, so its base is 1; as long as the stack still
        // holds just the 3, the count is not above 1 and the "-" has nothing to take yet.
        if (operands.size() < arity || (isPrefix && operands.size() <= stacks.bases.back()))
        {
            // During the parse a prefix operator may simply wait for the operand still to come. A
            // binary or ternary one that lacks operands fails at once, as "*" does in "*2+3" when
            // the "+" arrives, and the last call of a level lets nothing wait.
            if (allowMissing && arity <= 1)
                return;
            ExprFail("Not enough arguments for '{0}' in '{1}'.", ZeString::FromUTF8(op->name), text);
        }
        const size_t base = operands.size() - arity;
        int32_t depth = 0;
        // The new node is one level deeper than its deepest operand. Chains count as well as
        // brackets: 1+1+1 is three levels deep. The bound matters because evaluation, counting and
        // compiling all recurse through the tree. It is tested before any operand is moved.
        for (size_t k = base; k < operands.size(); ++k)
            depth = std::max(depth, stacks.depths[k]);
        if (++depth > kMaxTreeDepth)
            ExprFail("Expression '{0}' nests operators deeper than 256 levels.", text);
        if (auto* u = dynamic_cast<ZeExpressionUnary*>(top))
            u->first = std::move(operands[base]);
        else if (auto* b = dynamic_cast<ZeExpressionBinary*>(top))
        {
            b->first = std::move(operands[base]);
            b->second = std::move(operands[base + 1]);
        }
        else
        {
            auto* t = static_cast<ZeExpressionTernary*>(top);
            t->first = std::move(operands[base]);
            t->second = std::move(operands[base + 1]);
            t->third = std::move(operands[base + 2]);
        }
        // The slots from base on hold moved-from null pointers now. Operands and depths are cut
        // together and the finished node takes the place of its operands, with its own depth
        // beside it; the operator and its base leave together as well.
        operands.resize(base);
        stacks.depths.resize(base);
        operands.push_back(std::move(operators.back()));
        stacks.depths.push_back(depth);
        operators.pop_back();
        stacks.bases.pop_back();
    }
}

std::unique_ptr<ZeExpressionNode> ZeExpression::ParseLevel(const ZeString& text, const ZeExpressionVariables& variables,
                                                           int32_t& position, int32_t depth, int32_t& treeDepth)
{
    // Function arguments count as a level just like brackets, since both recurse through
    // ParseLevel. The limit keeps the recursion on the call stack bounded for any input text.
    if (depth > kMaxDepth)
        ExprFail("Expression '{0}' nests brackets deeper than 64 levels.", text);
    // Each level has stacks of its own, so an operator waiting outside a bracket cannot take
    // operands from inside it, or the other way round.
    Stacks stacks;
    NodeStack& operands = stacks.operands;
    NodeStack& operators = stacks.operators;
    // Leaves are one level deep; sub-levels bring their own depth.
    const auto pushOperand = [&stacks](std::unique_ptr<ZeExpressionNode> node, int32_t nodeDepth)
    {
        stacks.operands.push_back(std::move(node));
        stacks.depths.push_back(nodeDepth);
    };
    // True right after an operator. It starts false although an operand is due; the tests below
    // use the empty operand stack to recognise the start of a level.
    bool expectOperand = false;
    const int32_t length = text.Length();
    while (position < length)
    {
        const char16_t ch = text[position];
        if (ch == u')' || ch == u',')
        {
            // The delimiter is consumed, and comma and bracket are treated alike, so the caller
            // continues right behind it: for max(1,2) the first argument's call stops after the
            // comma and the second's after the bracket. The end of the text ends a level too.
            ++position;
            break;
        }
        if (ch == u'(')
        {
            ++position;
            int32_t subDepth = 0;
            std::unique_ptr<ZeExpressionNode> sub = ParseLevel(text, variables, position, depth + 1, subDepth);
            pushOperand(std::move(sub), subDepth);
            expectOperand = false;
            continue;
        }
        // A minus belongs to the number only directly after an operator: 2*-3 holds the constant
        // -3, while in 2-3 it goes on to the operator lookup. At the start of a level, as in "-3",
        // it becomes a negation node instead.
        if (ExprIsDigit(ch) || (ch == u'-' && expectOperand && ExprIsDigit(text[position + 1])))
        {
            int32_t end = position + 1;
            while (end < length && (ExprIsDigit(text[end]) || text[end] == u'.'))
                ++end;
            if (end < length && (text[end] == u'e' || text[end] == u'E'))
            {
                // An exponent needs an explicit sign: 1e-3 and 1e+3 are read, 1e3 throws. The test
                // also rejects a text that stops right after the letter.
                if (end + 1 >= length || (text[end + 1] != u'+' && text[end + 1] != u'-'))
                    throw ZeException(ZeString(), ZeString("Invalid floating point number."), 0);
                end += 2;
                while (end < length && ExprIsDigit(text[end]))
                    ++end;
            }
            pushOperand(std::make_unique<ZeExpressionConstant>(text.Mid(position, end - position).ToDouble()), 1);
            position = end;
            expectOperand = false;
            continue;
        }
        int32_t end = position + 1;
        if (ExprIsLetter(ch))
        {
            while (end < length && (ExprIsLetter(text[end]) || ExprIsDigit(text[end])))
                ++end;
        }
        else
        {
            while (end < length && !ExprEndsToken(text[end]))
                ++end;
        }
        const ZeString token = text.Mid(position, end - position);
        position = end;
        if (ExprIsLetter(ch))
        {
            bool isConstant = false;
            for (int32_t k = 0; k < 4 && !isConstant; ++k)
                if (token.EqualsNoCase(kConstantNames[k]))
                {
                    pushOperand(std::make_unique<ZeExpressionConstant>(kConstantValues[k]), 1);
                    isConstant = true;
                }
            if (isConstant)
            {
                expectOperand = false;
                continue;
            }
        }
        const ZeExpressionOperator* row = nullptr;
        for (const ZeExpressionOperator& candidate : kOperators)
        {
            // Skips the prefix "-" and "!" when an operand stands waiting and none is expected, so
            // in 5-x the search passes row 0 and finds the infix "-". At the start of a level or
            // after an operator the prefix row is found first.
            if (candidate.arity == 1 && candidate.precedence == 0 && !operands.empty() && !expectOperand)
                continue;
            if (token.EqualsNoCase(ZeString::Borrow(candidate.name)))
            {
                row = &candidate;
                break;
            }
        }
        if (!row)
        {
            // Variables come last, so one named like a function or a constant is hidden by it. A
            // token that matches nothing becomes the constant 0 and raises no error, which means a
            // misspelt variable evaluates as zero.
            const int32_t index = variables.Find(token);
            if (index >= 0)
                pushOperand(std::make_unique<ZeExpressionVariable>(index), 1);
            else
                pushOperand(std::make_unique<ZeExpressionConstant>(0.0), 1);
            expectOperand = false;
            continue;
        }
        // Has to run before the new operator is pushed: whatever binds at least as tightly gets
        // its operands while they are still the last ones on the stack.
        ReduceOperators(text, stacks, true, row->precedence);
        std::unique_ptr<ZeExpressionNode> waiting;
        if (row->arity == 1)
            waiting = std::make_unique<ZeExpressionUnary>(row);
        else if (row->arity == 2)
            waiting = std::make_unique<ZeExpressionBinary>(row);
        else if (row->arity == 3)
            waiting = std::make_unique<ZeExpressionTernary>(row);
        // "?" has arity 0 and makes no node. It reduces the condition to one operand and asks for
        // the next; ":" later takes condition, first and second value as its three. As both share
        // precedence 100, a?b:c?d:e groups as (a?b:c)?d:e.
        if (waiting)
        {
            operators.push_back(std::move(waiting));
            stacks.bases.push_back(operands.size());
        }
        expectOperand = true;
        if (row->isFunction)
        {
            if (position >= length || text[position] != u'(')
                ExprFail("Invalid function in '{0}'.", text);
            ++position;
            // Each argument is a level of its own, ended by its comma or bracket, and the number
            // read is the row's arity. The function's node is already on the operator stack and
            // picks the arguments up at the next reduction.
            for (int32_t k = 0; k < row->arity; ++k)
            {
                int32_t argumentDepth = 0;
                std::unique_ptr<ZeExpressionNode> argument =
                    ParseLevel(text, variables, position, depth + 1, argumentDepth);
                pushOperand(std::move(argument), argumentDepth);
            }
            expectOperand = false;
        }
    }
    // The limit lies above the highest precedence in the table (100), so all that is still waiting
    // is reduced, and a missing operand is now an error.
    ReduceOperators(text, stacks, false, 65535);
    if (operands.empty())
        ExprFail("Expression '{0}' is empty.", text);
    // Operands left side by side have no operator to join them: there is no implied
    // multiplication, so "2x" ends here with two operands, and so does a "?" without its ":".
    if (operands.size() > 1)
        ExprFail("Expression '{0}' could not be completely parsed.", text);
    treeDepth = stacks.depths.back();
    return std::move(operands.back());
}

// [SECTION] Flat programs

ZeExpressionProgram::ZeExpressionProgram() = default;
ZeExpressionProgram::~ZeExpressionProgram() = default;

namespace
{
// True when the tree draws random numbers: only then is the order of evaluating operands visible.
bool ExprDrawsRandom(const ZeExpressionNode& node) noexcept
{
    const ZeExpressionNode* children[3] = {};
    const ZeExpressionOperator* op = nullptr;
    if (auto* u = dynamic_cast<const ZeExpressionUnary*>(&node))
    {
        op = u->op;
        children[0] = u->first.get();
    }
    else if (auto* b = dynamic_cast<const ZeExpressionBinary*>(&node))
    {
        op = b->op;
        children[0] = b->first.get();
        children[1] = b->second.get();
    }
    else if (auto* t = dynamic_cast<const ZeExpressionTernary*>(&node))
    {
        op = t->op;
        children[0] = t->first.get();
        children[1] = t->second.get();
        children[2] = t->third.get();
    }
    // Recognises rand by its function address, which works because the table stores ExprRandom
    // itself and not a lambda around it. op stays null for constants and variables.
    if (op && op->evaluate1 == &ExprRandom)
        return true;
    for (const ZeExpressionNode* child : children)
        if (child && ExprDrawsRandom(*child))
            return true;
    return false;
}

// The operands of an operator node and its row in the operator table; returns the arity.
int32_t ExprOperands(const ZeExpressionNode& node, const ZeExpressionNode* (&operands)[3], int32_t& row) noexcept
{
    // The row index is the operator's distance from the start of the table, so it holds only for
    // operators that point into kOperators. Leaves must be handled by the caller before this,
    // since the last cast is unchecked.
    const ZeExpressionOperator* table = ZeExpression::GetOperators();
    if (auto* u = dynamic_cast<const ZeExpressionUnary*>(&node))
    {
        operands[0] = u->first.get();
        row = static_cast<int32_t>(u->op - table);
        return 1;
    }
    if (auto* b = dynamic_cast<const ZeExpressionBinary*>(&node))
    {
        operands[0] = b->first.get();
        operands[1] = b->second.get();
        row = static_cast<int32_t>(b->op - table);
        return 2;
    }
    auto* t = static_cast<const ZeExpressionTernary*>(&node);
    operands[0] = t->first.get();
    operands[1] = t->second.get();
    operands[2] = t->third.get();
    row = static_cast<int32_t>(t->op - table);
    return 3;
}

// An upper bound for the cells and steps a program needs, because each node uses at most one of
// either. Both Compile methods size their buffers with it before emitting.
int32_t ExprCountNodes(const ZeExpressionNode& node) noexcept
{
    if (auto* u = dynamic_cast<const ZeExpressionUnary*>(&node))
        return 1 + ExprCountNodes(*u->first);
    if (auto* b = dynamic_cast<const ZeExpressionBinary*>(&node))
        return 1 + ExprCountNodes(*b->first) + ExprCountNodes(*b->second);
    if (auto* t = dynamic_cast<const ZeExpressionTernary*>(&node))
        return 1 + ExprCountNodes(*t->first) + ExprCountNodes(*t->second) + ExprCountNodes(*t->third);
    return 1;
}
} // namespace

void ZeExpressionProgram::Compile(const ZeExpressionNode& root, const ZeExpressionVariables& variables)
{
    Clear();
    const int32_t nodes = ExprCountNodes(root);
    // Allocated once in full size: steps and m_result keep raw pointers into the cells, so the
    // array must not be replaced until the next Clear.
    m_cells = std::make_unique<double[]>(static_cast<size_t>(nodes));
    m_steps.reserve(static_cast<size_t>(nodes));
    m_result = Emit(root, variables, ExprDrawsRandom(root));
    // Taken after Emit has appended the last step. A tree that is a single constant or variable
    // leaves no steps, and m_result then points straight at its cell or at the variable's source.
    m_first = m_steps.data();
    m_last = m_first + m_steps.size();
}

void ZeExpressionProgram::Clear() noexcept
{
    m_steps.clear();
    m_first = m_last = nullptr;
    m_cells.reset();
    m_used = 0;
    m_result = nullptr;
}

// Emits the steps that compute node and returns where its value will be. With treeOrder the
// operands are computed last first, as the tree evaluates them (random draws happen in that
// order); otherwise first operand first, which lets a step take the operand computed just before
// it from a register.
const double* ZeExpressionProgram::Emit(const ZeExpressionNode& node, const ZeExpressionVariables& variables,
                                        bool treeOrder)
{
    // A cell is taken for variables too, although they do not use it, which keeps the number of
    // cells in line with ExprCountNodes. Constants are written here once, at compile time, and
    // need no step.
    double* const out = &m_cells[static_cast<size_t>(m_used++)];
    if (auto* c = dynamic_cast<const ZeExpressionConstant*>(&node))
    {
        *out = c->value;
        return out;
    }
    // No copy is made: steps read the variable through its source address, so later changes of the
    // value are seen without compiling again.
    if (auto* v = dynamic_cast<const ZeExpressionVariable*>(&node))
        return variables.GetSource(v->index);
    Step step{Code::Call, 0, nullptr, nullptr, nullptr, out};
    const ZeExpressionNode* operands[3] = {};
    const int32_t arity = ExprOperands(node, operands, step.row);
    const double* where[3] = {};
    for (int32_t k = 0; k < arity; ++k)
    {
        // For a binary node in tree order k = 0, 1 visits operands 1, 0. where is filled by
        // operand number, so the step's a, b and c stay in place whichever order is used.
        const int32_t i = treeOrder ? arity - 1 - k : k;
        where[i] = Emit(*operands[i], variables, treeOrder);
    }
    step.a = where[0];
    step.b = where[1];
    step.c = where[2];
    // The value the step before computed is still in the register.
    const double* previous = m_steps.empty() ? nullptr : m_steps.back().out;
    // In a*b+c*d the steps are the two products and then the sum; the step before the sum made
    // c*d, its second operand, so the sum becomes AddPrevSecond and fetches just a*b from memory.
    // The sides are kept apart because subtraction depends on them.
    const bool firstIsPrevious = previous && step.a == previous;
    const bool secondIsPrevious = previous && !firstIsPrevious && step.b == previous;
    switch (step.row)
    {
    case kNegate: step.code = firstIsPrevious ? Code::NegatePrev : Code::Negate; break;
    case kAdd:
        step.code = firstIsPrevious ? Code::AddPrevFirst : (secondIsPrevious ? Code::AddPrevSecond : Code::Add);
        break;
    case kSubtract:
        step.code =
            firstIsPrevious ? Code::SubtractPrevFirst : (secondIsPrevious ? Code::SubtractPrevSecond : Code::Subtract);
        break;
    case kMultiply:
        step.code =
            firstIsPrevious ? Code::MultiplyPrevFirst : (secondIsPrevious ? Code::MultiplyPrevSecond : Code::Multiply);
        break;
    // Other operators keep Code::Call and are run through their table row.
    default: break;
    }
    m_steps.push_back(step);
    return out;
}

// The arity decides which function pointer is set and how many operand addresses may be read; the
// pointers beyond the arity are null. No node exists for the "?" row, so arity 0 does not get
// here.
double ZeExpressionProgram::RunRow(const Step& s) noexcept
{
    const ZeExpressionOperator& op = kOperators[s.row];
    if (op.arity == 1)
        return op.evaluate1(s.a);
    if (op.arity == 2)
        return op.evaluate2(s.a, s.b);
    return op.evaluate3(s.a, s.b, s.c);
}

// [SECTION] Block program

namespace
{
// The operand of unary steps' unused second slot.
const double kNoOperand = 0.0;

// The kinds of a per-sample step's operand: a column, a single value, the previous step's value.
constexpr int32_t kSampleKindPrevious = 2;
// Codes 0..26 are three operations times nine pairs of operand kinds. Negation follows with one
// code per kind (27..29), then the four fused products (40..43), and calls use 50 plus the pair of
// kinds (50..58).
constexpr int32_t kSampleNegate = 27;
// A product of two columns or single values added to or subtracted from a third: product + c,
// c + product, product - c, c - product (operands in that order, as the two steps had them).
constexpr int32_t kSampleProductPlus = 40;
constexpr int32_t kSamplePlusProduct = 41;
constexpr int32_t kSampleProductMinus = 42;
constexpr int32_t kSampleMinusProduct = 43;
constexpr int32_t kSampleCall = 50;

template <int32_t Kind> inline double SampleOperand(const double* p, int32_t i, double previous) noexcept
{
    if constexpr (Kind == 0)
        return p[i];
    else if constexpr (Kind == 1)
        return *p;
    else
        return previous;
}

// The version for calls, where the kind is known only at run time. The template above fixes the
// kind when compiled, so the arithmetic steps do not test it for each sample.
inline double SampleOperand(int32_t kind, const double* p, int32_t i, double previous) noexcept
{
    return kind == 0 ? p[i] : kind == 1 ? *p : previous;
}

// Operation 0 adds, 1 subtracts, 2 multiplies.
template <int32_t Operation, int32_t A, int32_t B>
inline double SampleStep(const double* a, const double* b, int32_t i, double previous) noexcept
{
    // previous is the value of the step before within the same sample, not the value of the sample
    // before.
    const double x = SampleOperand<A>(a, i, previous);
    const double y = SampleOperand<B>(b, i, previous);
    if constexpr (Operation == 0)
        return x + y;
    else if constexpr (Operation == 1)
        return x - y;
    else
        return x * y;
}

// Operation 0 adds, 1 subtracts, 2 multiplies, on doubles and on vectors of two.
template <int32_t Operation> struct ColumnOp
{
    double operator()(double a, double b) const noexcept
    {
        if constexpr (Operation == 0)
            return a + b;
        else if constexpr (Operation == 1)
            return a - b;
        else
            return a * b;
    }
#if defined(__SSE2__)
    __m128d operator()(__m128d a, __m128d b) const noexcept
    {
        if constexpr (Operation == 0)
            return _mm_add_pd(a, b);
        else if constexpr (Operation == 1)
            return _mm_sub_pd(a, b);
        else
            return _mm_mul_pd(a, b);
    }
#endif
};

// One column step over count samples, its operands single values or columns as their strides say;
// the loops over two columns or a column and a value are the ones that matter and vectorise.
template <class Op>
void RunColumns(Op op, const double* a, int32_t aStride, const double* b, int32_t bStride, double* out,
                int32_t count) noexcept
{
#if defined(__SSE2__)
    // Two samples a vector; each lane makes the scalar operation.
    if (aStride != 0 || bStride != 0)
    {
        int32_t i = 0;
        // Reads the first element even when the operand is a column, so both pointers must be
        // readable whatever the count.
        const __m128d aSingle = _mm_set1_pd(*a);
        const __m128d bSingle = _mm_set1_pd(*b);
        for (; i + 2 <= count; i += 2)
        {
            const __m128d x = aStride != 0 ? _mm_loadu_pd(a + i) : aSingle;
            const __m128d y = bStride != 0 ? _mm_loadu_pd(b + i) : bSingle;
            _mm_storeu_pd(out + i, op(x, y));
        }
        // Takes the sample left over from an odd count: with 5 samples the vector loop covers 0..3
        // and this one covers 4. The multiplication by the stride makes a single value repeat.
        for (; i < count; ++i)
            out[i] = _mm_cvtsd_f64(op(_mm_set_sd(a[i * aStride]), _mm_set_sd(b[i * bStride])));
        return;
    }
#endif
    // With SSE2 this part is reached only when both operands are single values. The result is
    // written out count times even then, because later steps read a step's output as a column.
    if (aStride != 0 && bStride != 0)
        for (int32_t i = 0; i < count; ++i)
            out[i] = op(a[i], b[i]);
    else if (aStride != 0)
        for (int32_t i = 0; i < count; ++i)
            out[i] = op(a[i], *b);
    else if (bStride != 0)
        for (int32_t i = 0; i < count; ++i)
            out[i] = op(*a, b[i]);
    else
        for (int32_t i = 0; i < count; ++i)
            out[i] = op(*a, *b);
}
} // namespace

ZeExpressionBlockProgram::ZeExpressionBlockProgram() = default;
ZeExpressionBlockProgram::~ZeExpressionBlockProgram() = default;

// columns[k] is the column of variable k, or null when the variable is one value for the whole
// run; recursive[k] marks a column that changes while results are produced. The program keeps
// these addresses and does not own the memory behind them.
bool ZeExpressionBlockProgram::Compile(const ZeExpressionNode& root, const ZeExpressionVariables& variables,
                                       const double* const* columns, const bool* recursive)
{
    m_columnSteps.clear();
    m_sampleSteps.clear();
    m_result = nullptr;
    m_resultStride = 0;
    m_resultIsLastStep = false;
    m_compiled = false;
    m_constantCount = 0;
    m_columnCount = 0;
    // Whole columns are computed operator by operator, which would hand out the random draws in
    // another order than the tree does. Such a tree is refused with false, m_compiled stays false
    // and the caller has to evaluate it another way.
    if (ExprDrawsRandom(root))
        return false;
    const int32_t nodes = ExprCountNodes(root);
    m_constants = std::make_unique<double[]>(static_cast<size_t>(nodes));
    // Each operator node gets its own stretch of kRun doubles, so the count given to
    // EvaluateColumns and EvaluateSamples must not exceed kRun.
    m_columns = std::make_unique<double[]>(static_cast<size_t>(nodes) * kRun);
    m_columnSteps.reserve(static_cast<size_t>(nodes));
    m_sampleSteps.reserve(static_cast<size_t>(nodes));
    const Operand result = Emit(root, variables, columns, recursive);
    // Fusing has to come before the comparison of the last step's output with the result: a fused
    // step takes over the output of the sum or difference it replaces, so the result's address
    // stays valid.
    FuseProducts();
    m_result = result.base;
    m_resultStride = result.stride;
    m_resultIsLastStep = !m_sampleSteps.empty() && m_sampleSteps.back().out == result.base;
    m_compiled = true;
    return true;
}

ZeExpressionBlockProgram::Operand ZeExpressionBlockProgram::Emit(const ZeExpressionNode& node,
                                                                 const ZeExpressionVariables& variables,
                                                                 const double* const* columns, const bool* recursive)
{
    if (auto* c = dynamic_cast<const ZeExpressionConstant*>(&node))
    {
        double* const cell = &m_constants[static_cast<size_t>(m_constantCount++)];
        *cell = c->value;
        return {cell, 0, false};
    }
    if (auto* v = dynamic_cast<const ZeExpressionVariable*>(&node))
    {
        const size_t k = static_cast<size_t>(v->index);
        // A column advances with the sample (stride 1), a single value does not (stride 0).
        // recursive is read only for variables that have a column.
        if (columns[k] != nullptr)
            return {columns[k], 1, recursive[k]};
        return {variables.GetSource(v->index), 0, false};
    }
    const ZeExpressionNode* operands[3] = {};
    int32_t row = 0;
    const int32_t arity = ExprOperands(node, operands, row);
    Operand where[3] = {{&kNoOperand, 0, false}, {&kNoOperand, 0, false}, {&kNoOperand, 0, false}};
    bool isRecursive = false;
    for (int32_t k = 0; k < arity; ++k)
    {
        where[k] = Emit(*operands[k], variables, columns, recursive);
        // One recursive operand makes the whole node recursive, and so all nodes above it. With y1
        // a recursive column, y1*0.5 + x*g computes x*g ahead as a column step, while y1*0.5 and
        // the sum are done sample by sample.
        isRecursive = isRecursive || where[k].recursive;
    }
    Step step{Code::Call,      row, where[0].base, where[1].base, where[2].base, where[0].stride, where[1].stride,
              where[2].stride, 0,   nullptr};
    switch (row)
    {
    case kNegate: step.code = Code::Negate; break;
    case kAdd: step.code = Code::Add; break;
    case kSubtract: step.code = Code::Subtract; break;
    case kMultiply: step.code = Code::Multiply; break;
    default: break;
    }
    step.out = &m_columns[static_cast<size_t>(m_columnCount++) * kRun];
    if (isRecursive)
    {
        // The value the sample step before computed is still in the register; a tree's value is
        // used once, so at most one operand is that value.
        const double* previous = m_sampleSteps.empty() ? nullptr : m_sampleSteps.back().out;
        const auto kindOf = [previous](const Operand& o, bool mayBePrevious) {
            return mayBePrevious && previous != nullptr && o.base == previous ? kSampleKindPrevious
                   : o.stride != 0                                            ? 0
                                                                              : 1;
        };
        // The third operand gets no kind and is read from memory by its stride. That works because
        // EvaluateSamples stores the value of each step it runs in that step's output, even when
        // the next step takes it from the register.
        const int32_t aKind = kindOf(where[0], true);
        const int32_t bKind = kindOf(where[1], aKind != kSampleKindPrevious);
        step.sampleCode = SampleCode(step.code, aKind, bKind);
        m_sampleSteps.push_back(step);
    }
    else
    {
        m_columnSteps.push_back(step);
    }
    return {step.out, 1, isRecursive};
}

// Must run before EvaluateSamples for the same stretch, since the sample steps read these columns.
// Steps stand in the order they were emitted, operands before their operator, so one pass is
// enough.
void ZeExpressionBlockProgram::EvaluateColumns(int32_t count) noexcept
{
    for (const Step& s : m_columnSteps)
    {
        switch (s.code)
        {
        case Code::Add: RunColumns(ColumnOp<0>(), s.a, s.aStride, s.b, s.bStride, s.out, count); break;
        case Code::Subtract: RunColumns(ColumnOp<1>(), s.a, s.aStride, s.b, s.bStride, s.out, count); break;
        case Code::Multiply: RunColumns(ColumnOp<2>(), s.a, s.aStride, s.b, s.bStride, s.out, count); break;
        case Code::Negate:
            for (int32_t i = 0; i < count; ++i)
                s.out[i] = -s.a[i * s.aStride];
            break;
        case Code::Call:
            // Reads the second operand without looking at the arity; a unary step points it at
            // kNoOperand with stride 0, so the read is valid and its value ignored.
            for (int32_t i = 0; i < count; ++i)
                s.out[i] = RunRow(s, i, s.a[i * s.aStride], s.b[i * s.bStride]);
            break;
        }
    }
}

// The first two operands arrive as values because a sample step may hold one of them in the
// register. The third is fetched here, and only for ternary rows, from its column or single value.
double ZeExpressionBlockProgram::RunRow(const Step& s, int32_t i, double a, double b) noexcept
{
    const ZeExpressionOperator& op = kOperators[s.row];
    if (op.arity == 1)
        return op.evaluate1(&a);
    if (op.arity == 2)
        return op.evaluate2(&a, &b);
    const double c = s.c[i * s.cStride];
    return op.evaluate3(&a, &b, &c);
}

void ZeExpressionBlockProgram::FuseProducts() noexcept
{
    // A product whose value the next step adds or subtracts at once (the register operand) runs
    // in that step: one dispatch instead of two, the same operations in the same order.
    std::vector<Step>& steps = m_sampleSteps;
    size_t kept = 0;
    for (size_t k = 0; k < steps.size(); ++k)
    {
        // The list is compacted in place. kept never passes k, so a write cannot hit a step not
        // yet read, and the current step is copied before its slot may be overwritten.
        Step step = steps[k];
        // Codes 18, 19, 21 and 22 are products of columns and single values. Code 20 and those
        // from 23 on take a factor from the register, which a fused step does not do, so they stay
        // separate.
        if (k + 1 < steps.size() && step.code == Code::Multiply && step.sampleCode >= 18 + 0 &&
            step.sampleCode <= 18 + 4 && step.sampleCode != 18 + 2)
        {
            const Step& next = steps[k + 1];
            // Modulo 9 strips the operation and leaves aKind * 3 + bKind. For y1*0.5 + x*g the
            // product has code 19 and the sum code 6 (register first, column second), so the pair
            // becomes kSampleProductPlus with x*g as c.
            const int32_t kinds = next.sampleCode % 9;
            const bool sum = next.code == Code::Add;
            const bool difference = next.code == Code::Subtract;
            // Kinds 6 and 7: the product first, the other a column or a value; 2 and 5: second.
            const bool productFirst = kinds == 6 || kinds == 7;
            const bool productSecond = kinds == 2 || kinds == 5;
            if ((sum || difference) && (productFirst || productSecond))
            {
                Step fused = step;
                fused.code = next.code;
                fused.c = productFirst ? next.b : next.a;
                fused.cStride = productFirst ? next.bStride : next.aStride;
                // The product's own output is no longer written. Nobody misses it, since a node's
                // value is used once, by the step just absorbed.
                fused.out = next.out;
                fused.sampleCode = sum ? (productFirst ? kSampleProductPlus : kSamplePlusProduct)
                                       : (productFirst ? kSampleProductMinus : kSampleMinusProduct);
                steps[kept++] = fused;
                ++k;
                continue;
            }
        }
        steps[kept++] = step;
    }
    steps.resize(kept);
}

// Numbers the steps as the cases in EvaluateSamples expect: a subtraction with the register first
// and a column second is 9 + 2 * 3 + 0 = 15. Emit lets at most one operand be the register, so the
// pair with both never occurs.
int32_t ZeExpressionBlockProgram::SampleCode(Code code, int32_t aKind, int32_t bKind) noexcept
{
    switch (code)
    {
    case Code::Add: return aKind * 3 + bKind;
    case Code::Subtract: return 9 + aKind * 3 + bKind;
    case Code::Multiply: return 18 + aKind * 3 + bKind;
    case Code::Negate: return kSampleNegate + aKind;
    case Code::Call: break;
    }
    return kSampleCall + aKind * 3 + bKind;
}

namespace
{
// The samples of a program whose one per-sample step is its result, the step's operation fixed:
// step(i, previous) gets the result of sample i - 1 in a register as well.
template <class Step>
inline void RunSingleStep(Step step, double previous, int32_t count, double low, double high, double* results) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The limits are applied inside the loop because the limited value is what the next sample
        // builds on. std::min and std::max in this argument order let a NaN through, unlike
        // ExprClamp, so it reaches the results and can carry on from sample to sample.
        previous = std::min(std::max(step(i, previous), low), high);
        results[i] = previous;
    }
}

// A product's factor: the column or value, or, when it is the previous sample's result, that
// value from the register.
template <bool Previous> inline double Factor(const double* p, int32_t stride, int32_t i, double previous) noexcept
{
    if constexpr (Previous)
        return previous;
    else
        return p[i * stride];
}

// The four product steps with the factor a, or b, or neither (Previous 1, 2, 0) read from the
// register, which starts with the result before the run.
template <int32_t Previous>
inline bool RunProductStep(int32_t code, const double* a, int32_t as, const double* b, int32_t bs, const double* c,
                           int32_t cs, int32_t count, double low, double high, double* results) noexcept
{
    const auto product = [=](int32_t i, double previous)
    { return Factor<Previous == 1>(a, as, i, previous) * Factor<Previous == 2>(b, bs, i, previous); };
    // Reads the element before results, so the caller's column must hold the previous result there
    // when a factor refers to it. Without such a factor that element is not touched.
    const double previous = Previous == 0 ? 0.0 : results[-1];
    switch (code)
    {
    case kSampleProductPlus:
        RunSingleStep([=](int32_t i, double p) { return product(i, p) + c[i * cs]; }, previous, count, low, high,
                      results);
        return true;
    case kSamplePlusProduct:
        RunSingleStep([=](int32_t i, double p) { return c[i * cs] + product(i, p); }, previous, count, low, high,
                      results);
        return true;
    case kSampleProductMinus:
        RunSingleStep([=](int32_t i, double p) { return product(i, p) - c[i * cs]; }, previous, count, low, high,
                      results);
        return true;
    case kSampleMinusProduct:
        RunSingleStep([=](int32_t i, double p) { return c[i * cs] - product(i, p); }, previous, count, low, high,
                      results);
        return true;
    // Not a fused product: nothing has been written yet, and the caller falls back to the general
    // loop.
    default: return false;
    }
}
} // namespace

void ZeExpressionBlockProgram::EvaluateSamples(int32_t count, double low, double high, double* results) noexcept
{
    const Step* const first = m_sampleSteps.data();
    const Step* const last = first + m_sampleSteps.size();
    if (last - first == 1 && m_resultIsLastStep)
    {
        // The common one-pole shape (a product of an earlier result plus the rest): a loop of its
        // own, without dispatch, the last result kept in a register when it is a factor (the
        // results follow that sample in the caller's column). The step's column is read by no
        // one, so it is not written.
        const Step& s = *first;
        // An operand that starts one element before results and advances with it is, at sample i,
        // results[i - 1]. For y = y1*0.5 + x with a last result of 1 and x at 0 the register runs
        // 0.5, 0.25, 0.125.
        const bool previousA = s.a == results - 1 && s.aStride == 1;
        // When both factors are the last result, as in a square, only the first comes from the
        // register. The second is read from memory, which is right too because RunSingleStep
        // stores each result before the next sample.
        const bool previousB = !previousA && s.b == results - 1 && s.bStride == 1;
        // The integral_constant carries the number in its type, so the choice of factor becomes a
        // template argument and is made once, outside the sample loop.
        const auto run = [&](auto previous)
        {
            return RunProductStep<decltype(previous)::value>(s.sampleCode, s.a, s.aStride, s.b, s.bStride, s.c,
                                                             s.cStride, count, low, high, results);
        };
        if (previousA   ? run(std::integral_constant<int32_t, 1>())
            : previousB ? run(std::integral_constant<int32_t, 2>())
                        : run(std::integral_constant<int32_t, 0>()))
            return;
    }
    // Samples are the outer loop and steps the inner one: a recursive column may hold results of
    // earlier samples, so a sample has to be finished before the next one can be read.
    for (int32_t i = 0; i < count; ++i)
    {
        double value = 0.0;
        for (const Step* s = first; s != last; ++s)
        {
            // One case per operation and pair of operand kinds, so that a step reads its operands
            // without testing what they are.
#define ZE_SAMPLE_CASES(operation)                                                                                     \
    case 9 * (operation) + 0: value = SampleStep<operation, 0, 0>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 1: value = SampleStep<operation, 0, 1>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 2: value = SampleStep<operation, 0, 2>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 3: value = SampleStep<operation, 1, 0>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 4: value = SampleStep<operation, 1, 1>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 5: value = SampleStep<operation, 1, 2>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 6: value = SampleStep<operation, 2, 0>(s->a, s->b, i, value); break;                        \
    case 9 * (operation) + 7: value = SampleStep<operation, 2, 1>(s->a, s->b, i, value); break;
            switch (s->sampleCode)
            {
                ZE_SAMPLE_CASES(0)
                ZE_SAMPLE_CASES(1)
                ZE_SAMPLE_CASES(2)
            case kSampleNegate: value = -s->a[i]; break;
            case kSampleNegate + 1: value = -*s->a; break;
            case kSampleNegate + 2: value = -value; break;
            case kSampleProductPlus: value = s->a[i * s->aStride] * s->b[i * s->bStride] + s->c[i * s->cStride]; break;
            case kSamplePlusProduct: value = s->c[i * s->cStride] + s->a[i * s->aStride] * s->b[i * s->bStride]; break;
            case kSampleProductMinus: value = s->a[i * s->aStride] * s->b[i * s->bStride] - s->c[i * s->cStride]; break;
            case kSampleMinusProduct: value = s->c[i * s->cStride] - s->a[i * s->aStride] * s->b[i * s->bStride]; break;
            default:
            {
                // Undoes SampleCode: 55 - 50 = 5 means kind 5 / 3 = 1 for the first operand, a
                // single value, and 5 % 3 = 2 for the second, the register.
                const int32_t kinds = s->sampleCode - kSampleCall;
                value =
                    RunRow(*s, i, SampleOperand(kinds / 3, s->a, i, value), SampleOperand(kinds % 3, s->b, i, value));
                break;
            }
            }
#undef ZE_SAMPLE_CASES
            // Needed although value stays in the register: a later step may read this one as a
            // column when another step ran in between, or as its third operand.
            s->out[i] = value;
        }
        // Without sample steps the result is a finished column, a variable or a constant, and this
        // loop merely limits and copies it. m_resultStride is 0 for a single value, which is then
        // repeated for each sample.
        const double y = m_resultIsLastStep ? value : m_result[i * m_resultStride];
        results[i] = std::min(std::max(y, low), high);
    }
}
