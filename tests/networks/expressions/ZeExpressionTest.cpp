// The expression language: the operator table, precedences, constants, errors and flat programs.
#include "networks/expressions/ZeExpression.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <pthread.h>
#include <string>

namespace
{

// Compiles short formula texts and checks their values, their error messages and the depth limits
// that keep deep formulas off the end of the stack. Most tests go through Eval, which runs a
// formula as a tree and as a flat program and demands the same result from both, or through
// ExpressionErrorOf, which turns the exception of a refused text into its message. Variables are
// shared by address, so a test can change a cell and evaluate again without compiling anew. The
// random test also uses the process-wide generator state and puts it back when done.
std::unique_ptr<ZeExpressionNode> Compile(const char* text, const ZeExpressionVariables& variables)
{
    return std::unique_ptr<ZeExpressionNode>(ZeExpression::Parse(ZeString::FromUTF8(text), variables));
}

// Returns the tree's value once the flat program has agreed with it, so a table that checks the
// returned number covers both forms. It does not suit formulas with rand, because the two
// evaluations would draw different numbers; the random test therefore sets the generator state
// itself before each form.
double Eval(const char* text, const ZeExpressionVariables& variables)
{
    auto root = Compile(text, variables);
    const double tree = root->Evaluate(variables);
    ZeExpressionProgram program;
    program.Compile(*root, variables);
    const double flat = program.Evaluate();
    // The flat program gives the tree's value bit for bit (NaN included).
    if (std::isnan(tree))
        EXPECT_TRUE(std::isnan(flat)) << text;
    else
        EXPECT_EQ(tree, flat) << text;
    return tree;
}

double Eval(const char* text)
{
    ZeExpressionVariables none;
    return Eval(text, none);
}

// The message of the error a text raises, or "" when it compiles.
std::string ExpressionErrorOf(const char* text, const ZeExpressionVariables& variables)
{
    try
    {
        // The returned tree is dropped and freed at once; only whether parsing throws matters
        // here.
        Compile(text, variables);
    }
    catch (const ZeException& e)
    {
        // Each refused text must carry code 0 and an empty context as well as its message. These
        // checks are non-fatal, so the message is still returned for the caller to compare.
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
        return e.GetMessage().ToUTF8();
    }
    return "";
}

std::string ExpressionErrorOf(const char* text)
{
    ZeExpressionVariables none;
    return ExpressionErrorOf(text, none);
}

} // namespace

TEST(ZeExpression, ValuesOfTheLanguagesCases)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Several rows pin down grouping. Powers group from the left: 2^3^2 is (2^3)^2 = 64, not 2^9.
    // So do conditionals: 1?2:0?5:6 is (1?2:0)?5:6, which is 2?5:6 = 5, where grouping from the
    // right would give 2. A sign belongs to its number, so -2^2 is 4. A missing closing bracket is
    // accepted, an unknown name counts as 0, and an exponent needs its sign, as in 1e+5.
    const Case cases[] = {
        {"1/0", 10000000000.0},
        {"0.1+0.2==0.3", 1},
        {"log(8,2)", 3},
        {"round(2.5)", 2},
        {"round(3.5)", 4},
        {"sqrt(4", 2},
        {"1)", 1},
        {"SIN(PI/2)", 1},
        {"sin 1", 0},
        {"2*-3", -6},
        {"2--3", 5},
        {"--2", 2},
        {"-2^2", 4},
        {"2^3^2", 64},
        {"10%3", 1},
        {"1e+5", 100000},
        {"1.2.3", 1.2},
        {"1?2:3", 2},
        {"0?2:3", 3},
        {"1?2:0?5:6", 5},
        {"nosuchname+1", 1},
        {"!0+1", 2},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2*(3+4)", 14},
        {"1<2", 1},
        {"2<=2", 1},
        {"3>2", 1},
        {"2>=3", 0},
        {"1!=1", 0},
        {"1&&0", 0},
        {"1||0", 1},
        {"1^^1", 0},
        {"1^^0", 1},
        {"max(2,3)+min(2,3)", 5},
        {"limit(5,0,1)", 1},
        {"to01(5,0,10)", 0.5},
        {"from01(0.5,0,10)", 5},
        {"tom11(5,0,10)", 0},
        {"fromm11(0,0,10)", 5},
        {"sqrt(-4)", 0},
        {"sqr(3)", 9},
        {"abs(-3)", 3},
        {"sgn(-2)+sgn(0)*10+sgn(5)*100", 99},
        {"floor(1.5)+ceil(1.5)", 3},
        {"inv(4)", 0.25},
        {"ln(e)", 1},
        {"log10(1000)", 3},
        {"todb(10)", 20},
        {"fromdb(20)", 10},
        {"ffrom01(0)", 20},
        {"ffrom01limit(2)", 20000},
        {"f01(20000)", 1},
        {"f01range(100,10,1000)", 0.5},
        {"ffrom01range(0.5,10,1000)", 100},
        {"ffrom01rangelimit(2,10,1000)", 1000},
        {"ln2+sqrt2-ln(2)-sqrt(2)", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The tolerance grows with the expected value but never falls below 1e-9: for 1/0,
        // expected to be 1e10, it is 10, while for an expected 0 it stays 1e-9.
        EXPECT_NEAR(Eval(c.text), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)));
    }
    // The plain remainder of 7 by -2 would be 1, so a result this close to 0 shows that a negative
    // divisor is not used as it stands.
    EXPECT_LT(std::fabs(Eval("7%-2")), 1e-10);
    // Halves round to the even neighbour, so -2.5 gives -2; rounding away from zero would give -3.
    EXPECT_EQ(Eval("round(-2.5)"), -2.0);
}

TEST(ZeExpression, ErrorTextsWordForWord)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Whole messages are compared, so a change of wording fails here. The quoted text has its
    // spaces removed: "1 + (2 *" is reported as '1+(2*'. A call with too few arguments, such as
    // max(1), is reported as empty, and the floating point message quotes no text.
    const Case cases[] = {
        {"", "Expression '' is empty."},
        {"()", "Expression '()' is empty."},
        {"max(1)", "Expression 'max(1)' is empty."},
        {"1,2", "Expression '1,2' terminated before ending."},
        {"sin", "Invalid function in 'sin'."},
        {"1e5", "Invalid floating point number."},
        {"2e", "Invalid floating point number."},
        {".5", "Expression '.5' could not be completely parsed."},
        {"1?2", "Expression '1?2' could not be completely parsed."},
        {"1:2", "Not enough arguments for ':' in '1:2'."},
        {"a&b", "Expression 'a&b' could not be completely parsed."},
        {"1 + (2 *", "Not enough arguments for '*' in '1+(2*'."},
        {" 1 , 2 ", "Expression '1,2' terminated before ending."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpressionErrorOf(c.text), c.message);
    }
}

TEST(ZeExpression, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    // The brackets are never closed, which the language accepts, so 64 of them around a 1 still
    // give 1. One more is refused.
    std::string deep(64, '(');
    deep += "1";
    EXPECT_EQ(Eval(deep.c_str()), 1.0);
    const std::string tooDeep(65, '(');
    EXPECT_EQ(ExpressionErrorOf((tooDeep + "1").c_str()),
              "Expression '" + tooDeep + "1' nests brackets deeper than 64 levels.");
    const std::string huge(100000, '(');
    // This text has no operand either, so the test asks only for some error instead of a crash and
    // leaves open which message it is.
    EXPECT_NE(ExpressionErrorOf(huge.c_str()), "");
    std::string functions;
    for (int i = 0; i < 70; ++i)
        functions += "abs(";
    // The bracket of a function call counts towards the same limit of 64, so 70 nested abs calls
    // are refused too.
    EXPECT_NE(ExpressionErrorOf((functions + "1").c_str()).find("deeper than 64"), std::string::npos);
}

TEST(ZeExpression, NaNCountsAsFalse)
{
    ZeExpressionVariables vars;
    vars.Add(ZeString("n"), std::numeric_limits<double>::quiet_NaN());
    // The logical operators treat the NaN as 0, max passes over it and sgn gives 0. Plain addition
    // lets it through, as the last check shows.
    EXPECT_EQ(Eval("n&&1", vars), 0.0);
    EXPECT_EQ(Eval("n||0", vars), 0.0);
    EXPECT_EQ(Eval("n^^1", vars), 1.0);
    EXPECT_EQ(Eval("n?2:3", vars), 3.0);
    // Equal only when abs(x - y) < 1e-10, unequal only when abs(x - y) >= 1e-10: a NaN difference
    // is neither.
    EXPECT_EQ(Eval("n==1", vars), 0.0);
    EXPECT_EQ(Eval("n!=1", vars), 0.0);
    EXPECT_EQ(Eval("max(n,2)", vars), 2.0);
    EXPECT_EQ(Eval("sgn(n)", vars), 0.0);
    EXPECT_TRUE(std::isnan(Eval("n+1", vars)));
}

TEST(ZeExpression, VariablesAreReadThroughTheirCellsAtEachEvaluation)
{
    ZeExpressionVariables vars;
    // Add returns the address of the variable's cell, and writing through it changes later
    // evaluations of formulas already compiled. Names ignore case, so x*f+X reads x twice and F
    // once: 2*3+2 = 8, and after the writes below 1*10+1 = 11.
    double* x = vars.Add(ZeString("x"), 2.0);
    double* f = vars.Add(ZeString("F"), 3.0);
    EXPECT_EQ(*x, 2.0);
    auto root = Compile("x*f+X", vars);
    ZeExpressionProgram program;
    program.Compile(*root, vars);
    EXPECT_EQ(root->Evaluate(vars), 8.0);
    *x = 1.0;
    *f = 10.0;
    EXPECT_EQ(root->Evaluate(vars), 11.0);
    EXPECT_EQ(program.Evaluate(), 11.0);

    // A source owned elsewhere.
    double outside = 5.0;
    // With the source redirected, x reads 5 and the formula gives 5*10+5 = 55. A null source
    // returns x to its own cell, which still holds 1, so the result is 11 again.
    vars.SetSource(0, &outside);
    EXPECT_EQ(root->Evaluate(vars), 55.0);
    vars.SetSource(0, nullptr);
    EXPECT_EQ(root->Evaluate(vars), 11.0);

    // Names the constants or the table shadow can never be read.
    ZeExpressionVariables shadow;
    shadow.Add(ZeString("e"), 7.0);
    shadow.Add(ZeString("max"), 7.0);
    // The tolerance of 0 asks for exactly the constant's value; the variable e, set to 7, must not
    // show through.
    EXPECT_NEAR(Eval("e", shadow), 2.718281828459045, 0);
    EXPECT_EQ(ExpressionErrorOf("max", shadow), "Invalid function in 'max'.");
}

TEST(ZeExpression, CellsKeepTheirAddressesBeyondSixteenVariables)
{
    ZeExpressionVariables vars;
    double* cells[40];
    for (int i = 0; i < 40; ++i)
        cells[i] = vars.Add(ZeString::FromUTF8("v" + std::to_string(i)), i);
    // The addresses were handed out while the list was still growing. If adding a variable moved
    // the earlier cells, these pointers would dangle and the sources would no longer match them.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(*cells[i], i);
        EXPECT_EQ(vars.GetSource(i), cells[i]);
    }
    *cells[39] = 100;
    // The new value of v39 is read through its cell, and V17 finds v17: 100 + 0 + 17 = 117.
    EXPECT_EQ(Eval("v39+v0+V17", vars), 117.0);
    EXPECT_EQ(vars.Find(ZeString("V20")), 20);
    EXPECT_EQ(vars.Find(ZeString("w")), -1);
}

TEST(ZeExpression, RandomDrawsRightOperandFirst)
{
    // The generator state is global, so it is saved here and restored at the end to keep this test
    // from changing the numbers that others draw.
    const uint64_t saved = ZeGlobalRandom::GetState();
    ZeGlobalRandom::SetState(12345);
    uint64_t s = ZeGlobalRandom::Advance(12345);
    // The first draw goes to rand(10), the right operand, and the second to rand(1), hence second
    // - first below. The factors stand in this order because the results are compared exactly, and
    // another order could round differently.
    const double first = static_cast<double>((s >> 16) % 4294967295ull) * 10 * 2.3283064370807974e-10;
    s = ZeGlobalRandom::Advance(s);
    const double second = static_cast<double>((s >> 16) % 4294967295ull) * 1 * 2.3283064370807974e-10;
    ZeExpressionVariables none;
    auto root = Compile("rand(1)-rand(10)", none);
    EXPECT_EQ(root->Evaluate(none), second - first);
    ZeExpressionProgram program;
    program.Compile(*root, none);
    // Setting the state back lets the flat program draw the same two numbers as the tree did.
    ZeGlobalRandom::SetState(12345);
    EXPECT_EQ(program.Evaluate(), second - first);
    auto ten = Compile("rand(10)", none);
    for (int i = 0; i < 100; ++i)
    {
        const double r = ten->Evaluate(none);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 10.0);
    }
    ZeGlobalRandom::SetState(saved);
}

TEST(ZeExpression, TableRowsAreInLookupOrder)
{
    // Rows are checked by position, so inserting or moving one shows up here. The name "-" appears
    // twice, first as the prefix operator with one argument and then as the subtraction.
    const ZeExpressionOperator* rows = ZeExpression::GetOperators();
    EXPECT_STREQ(rows[0].name, "-");
    EXPECT_EQ(rows[0].arity, 1);
    EXPECT_STREQ(rows[3].name, "-");
    EXPECT_EQ(rows[3].precedence, 40);
    EXPECT_STREQ(rows[35].name, "round");
    EXPECT_STREQ(rows[54].name, "?");
    EXPECT_EQ(rows[54].arity, 0);
    EXPECT_STREQ(rows[55].name, ":");
    EXPECT_EQ(rows[55].precedence, 100);
}

TEST(ZeExpression, PrefixOperatorsBindTighterThanInfixOnesBeforeFunctionsAndBrackets)
{
    ZeExpressionVariables vars;
    vars.Add(ZeString("x"), 3.0);
    struct Case
    {
        const char* text;
        double expected;
    };
    // A prefix operator applies to the whole function call or bracket after it before any infix
    // operator does: -sqrt(4)^2 is (-2)^2 = 4, not -(2^2).
    const Case cases[] = {
        {"3+-max(1,2)", 1},   // 3 + (-2)
        {"2^-sqrt(4)", 0.25}, // 2 ^ (-2)
        {"2--abs(3)", 5},     // 2 - (-3)
        {"10+!ln(1)", 11},    // 10 + !0
        {"3+-max(1,2)+1", 2}, // 3 + (-2) + 1
        {"-max(1,2)*3", -6},  // (-2) * 3
        {"-sqrt(4)^2", 4},    // (-2) ^ 2
        {"4*-sqr(2)", -16},   // 4 * (-4)
        {"1-!max(0,0)", 0},   // 1 - !0
        {"!!max(0,1)+1", 2},  // !!1 + 1
        {"--abs(2)", 2},      // -(-2)
        {"2*-(1+2)", -6},     // 2 * (-3)
        {"2^-(1+1)", 0.25},   // 2 ^ (-2)
        {"10+!(0)", 11},      // 10 + !0
        {"-(2)^2", 4},        // (-2) ^ 2
        {"1+-x*2", -5},       // 1 + (-3) * 2
        {"2+-x", -1},         // 2 + (-3)
        {"5-!x", 5},          // 5 - !3
        {"-x^2", 9},          // (-3) ^ 2
        {"3+-2", 1},          // a signed number
        {"2^-1", 0.5},        // a signed number
        {"1<-abs(2)", 0},     // 1 < -2
        {"0?1:-abs(4)", -4},  // the value if false, negated
        {"max(-abs(1),-min(3,4))", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Compared exactly, since each expected value here, 0.25 and 0.5 included, is exact as a
        // double.
        EXPECT_EQ(Eval(c.text, vars), c.expected);
    }
    EXPECT_EQ(ExpressionErrorOf("3+-"), "Not enough arguments for '-' in '3+-'.");
    EXPECT_EQ(ExpressionErrorOf("3+!"), "Not enough arguments for '!' in '3+!'.");
}

TEST(ZeExpression, ComparisonsAndGuardedOperatorsWithANaNOperand)
{
    ZeExpressionVariables vars;
    vars.Add(ZeString("n"), std::numeric_limits<double>::quiet_NaN());
    struct Case
    {
        const char* text;
        double expected;
    };
    // Comparisons with a NaN give 0 whichever way they point, so n==1 and n!=1 are both 0 and
    // their sum is too. Since !n is 0 as well, !!n is 1.
    const Case cases[] = {
        {"(0-1)^0.5==5", 0}, // abs(NaN) < 1e-10 is false
        {"n==n", 0},
        {"n!=n", 0}, // abs(NaN) >= 1e-10 is false too
        {"!n", 0},   // 1 only when abs(x) < 1e-10, which a NaN is not
        {"!!n", 1},
        {"!(n-n)", 0},
        {"n<1", 0},
        {"n<=1", 0},
        {"n>1", 0},
        {"n>=1", 0},
        {"1<n", 0},
        {"1>=n", 0},
        {"(n==1)+(n!=1)", 0},
        {"1/n", 10000000000.0}, // abs(y) >= 1e-10 fails and y < 0 fails: the divisor is 1e-10
        {"sqrt(n)", 0},         // max(0, NaN) is 0
        {"ln(n)", std::log(1e-10)},
        {"log10(n)", -10},
        {"limit(n,0,1)", 1}, // fmin ignores the NaN: min(NaN, 1) is 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(Eval(c.text, vars), c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
    }
    EXPECT_LT(std::fabs(Eval("5%n", vars)), 1e-10); // a NaN divisor acts as 1e-10
    // Only the divisor is guarded; a NaN dividend carries through to the result.
    EXPECT_TRUE(std::isnan(Eval("n/2", vars)));
}

namespace
{
// Runs call on a thread with a 256 kB stack, as a host's audio thread may have; a formula that
// recursed once per character would overflow it.
void OnSmallStack(const std::function<void()>& call)
{
    // A failed ASSERT leaves only this function, so the call is then not run and the calling test
    // goes on.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto body = [](void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The thread gets a pointer to the caller's function object, not a copy. That holds because
    // the join below waits for the thread to end before this function returns. The const cast only
    // satisfies the void pointer parameter; the body casts back to const.
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&call)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string Repeat(const char* piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}
} // namespace

TEST(ZeExpression, OperatorChainsAreBoundedOnASmallStack)
{
    // Each chain of n operators is n + 1 levels deep: 255 operators are the deepest accepted tree.
    struct Chain
    {
        const char* name;
        std::function<std::string(int)> make;
        std::function<double(int)> value; // of the chain of n operators, x being 1
    };
    // Values for the limit of 255 operators with x = 1: the sum is 256, an odd number of minus
    // signs gives -1 and an odd number of nots gives 0. The conditional groups from the left, so
    // its outermost condition is itself nonzero and the result is 2.
    const Chain chains[] = {
        {"sum", [](int n) { return Repeat("x+", n) + "x"; }, [](int n) { return n + 1.0; }},
        {"negation", [](int n) { return Repeat("-", n) + "x"; }, [](int n) { return n % 2 ? -1.0 : 1.0; }},
        {"not", [](int n) { return Repeat("!", n) + "x"; }, [](int n) { return n % 2 ? 0.0 : 1.0; }},
        {"power", [](int n) { return Repeat("x^", n) + "x"; }, [](int) { return 1.0; }},
        {"conditional", [](int n) { return Repeat("x?2:", n) + "3"; }, [](int n) { return n > 0 ? 2.0 : 3.0; }},
    };
    for (const Chain& chain : chains)
    {
        SCOPED_TRACE(chain.name);
        OnSmallStack(
            [&]
            {
                ZeExpressionVariables vars;
                vars.Add(ZeString("x"), 1.0);
                // The deepest accepted chain ("?" makes no node, each ":" one), evaluated as a tree, a
                // flat program and a block program.
                const std::string limit = chain.make(255);
                auto root = Compile(limit.c_str(), vars);
                EXPECT_EQ(root->Evaluate(vars), chain.value(255));
                ZeExpressionProgram program;
                program.Compile(*root, vars);
                EXPECT_EQ(program.Evaluate(), chain.value(255));
                ZeExpressionBlockProgram block;
                const double* columns[1] = {nullptr};
                const bool recursive[1] = {false};
                // This failure leaves only the lambda, so the remaining chains are still tried.
                ASSERT_TRUE(block.Compile(*root, vars, columns, recursive));
                double results[4] = {};
                block.EvaluateColumns(4);
                // The range of -1e300 to 1e300 holds the value of each chain, the largest being
                // 256, so it cannot alter the result.
                block.EvaluateSamples(4, -1e300, 1e300, results);
                EXPECT_EQ(results[3], chain.value(255));
                // One operator more, and a chain of 100,000, are refused with the language's error.
                for (int n : {256, 100000})
                {
                    const std::string text = chain.make(n);
                    EXPECT_EQ(ExpressionErrorOf(text.c_str(), vars),
                              "Expression '" + text + "' nests operators deeper than 256 levels.");
                }
            });
    }
}

TEST(ZeExpression, BracketsAndChainsShareOneDepthBound)
{
    OnSmallStack(
        [&]
        {
            // 64 bracket levels, each adding 4 operators below the one around it: 257 levels in all.
            const std::string open(64, '(');
            // The 64 brackets are within their own limit, so the refusal must come from the
            // operators: 64 times 4 additions are 256 operators, which makes 257 levels.
            const std::string refused = open + "1" + Repeat(")+1+1+1+1", 64);
            EXPECT_EQ(ExpressionErrorOf(refused.c_str()),
                      "Expression '" + refused + "' nests operators deeper than 256 levels.");
            // One operator fewer is accepted.
            const std::string accepted = open + "1" + Repeat(")+1+1+1+1", 63) + ")+1+1+1";
            // 63 times 4 additions and 3 more are 255 operators, so the value is 1 + 255 = 256.
            EXPECT_EQ(Eval(accepted.c_str()), 256.0);
        });
}
