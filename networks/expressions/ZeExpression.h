// The arithmetic expression language: variable sets, the node tree, the parser and a flat program.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>
#include <vector>

/// One row of the operator table: how the operator is written, how tightly it binds (smaller binds
/// tighter) and the function for its arity (only that one is set).
struct ZeExpressionOperator
{
    int32_t arity;
    int32_t precedence;
    bool isFunction;
    const char* name;
    double (*evaluate1)(const double* x);
    double (*evaluate2)(const double* x, const double* y);
    double (*evaluate3)(const double* x, const double* y, const double* z);
};

/// An ordered set of named double variables; a variable's index is its position. Each variable is
/// read through a source pointer: its own value cell, or a double owned elsewhere (SetSource).
/// Cells never move, whatever the number of variables, so the addresses Add returns stay valid for
/// the set's lifetime. Not copyable; one thread at a time.
class ZeExpressionVariables
{
public:
    struct Record
    {
        double value = 0.0;
        const double* source = nullptr;
        bool external = false;
    };

    ZeExpressionVariables();
    ~ZeExpressionVariables();
    ZeExpressionVariables(const ZeExpressionVariables&) = delete;
    ZeExpressionVariables& operator=(const ZeExpressionVariables&) = delete;

    /// Appends a variable with its own storage set to value; returns that cell, which the owner
    /// writes to set the variable.
    double* Add(const ZeString& name, double value);
    /// Room for count names (the cells need none).
    void Reserve(int32_t count);
    /// Makes the variable read the double at source (owned by the caller, which keeps it alive);
    /// null goes back to the variable's own cell.
    void SetSource(int32_t index, const double* source) noexcept;

    int32_t GetCount() const noexcept { return m_count; }
    const ZeString& GetName(int32_t index) const;
    /// The index of the first variable whose name equals name ignoring case, or -1.
    int32_t Find(const ZeString& name) const noexcept;
    /// The double that evaluation reads for the variable.
    const double* GetSource(int32_t index) const noexcept { return RecordAt(index).source; }
    double GetValue(int32_t index) const noexcept { return *RecordAt(index).source; }

private:
    static constexpr int32_t kBlock = 16;
    const Record& RecordAt(int32_t index) const noexcept;
    Record& RecordAt(int32_t index) noexcept;

    Record m_inline[kBlock];
    std::vector<std::unique_ptr<Record[]>> m_blocks; // records 16 and on, 16 per block
    ZeArray<ZeString> m_names;
    int32_t m_count = 0;
};

/// A node of a compiled formula. A node owns its children; deleting the root deletes the tree.
/// Evaluate never fails and never allocates.
class ZeExpressionNode
{
public:
    virtual ~ZeExpressionNode();
    virtual double Evaluate(const ZeExpressionVariables& variables) const noexcept = 0;
};

class ZeExpressionConstant final : public ZeExpressionNode
{
public:
    explicit ZeExpressionConstant(double v) noexcept
        : value(v)
    {
    }
    double Evaluate(const ZeExpressionVariables& variables) const noexcept override;
    double value;
};

class ZeExpressionVariable final : public ZeExpressionNode
{
public:
    explicit ZeExpressionVariable(int32_t i) noexcept
        : index(i)
    {
    }
    double Evaluate(const ZeExpressionVariables& variables) const noexcept override;
    int32_t index;
};

class ZeExpressionUnary final : public ZeExpressionNode
{
public:
    explicit ZeExpressionUnary(const ZeExpressionOperator* o) noexcept
        : op(o)
    {
    }
    double Evaluate(const ZeExpressionVariables& variables) const noexcept override;
    const ZeExpressionOperator* op;
    std::unique_ptr<ZeExpressionNode> first;
};

/// Evaluates second, then first.
class ZeExpressionBinary final : public ZeExpressionNode
{
public:
    explicit ZeExpressionBinary(const ZeExpressionOperator* o) noexcept
        : op(o)
    {
    }
    double Evaluate(const ZeExpressionVariables& variables) const noexcept override;
    const ZeExpressionOperator* op;
    std::unique_ptr<ZeExpressionNode> first;
    std::unique_ptr<ZeExpressionNode> second;
};

/// Evaluates third, second, then first: both branches of a conditional always run.
class ZeExpressionTernary final : public ZeExpressionNode
{
public:
    explicit ZeExpressionTernary(const ZeExpressionOperator* o) noexcept
        : op(o)
    {
    }
    double Evaluate(const ZeExpressionVariables& variables) const noexcept override;
    const ZeExpressionOperator* op;
    std::unique_ptr<ZeExpressionNode> first;
    std::unique_ptr<ZeExpressionNode> second;
    std::unique_ptr<ZeExpressionNode> third;
};

/// Compiles a one-line formula such as "limit(f*2,20,20000)" or "c>0?1:-1" over named variables.
/// Names and functions ignore case; "pi", "e", "ln2" and "sqrt2" are constants; white space is
/// ignored. Every syntax error is a ZeException (empty context, code 0) with the language's
/// message quoting the formula without its white space; nothing is leaked. Keeps no state; any
/// thread.
class ZeExpression
{
public:
    /// Brackets and function arguments nest at most this deep; deeper text is refused before the
    /// parser recurses further.
    static constexpr int32_t kMaxDepth = 64;
    /// Operators nest at most this deep in the tree, brackets or not (a chain such as x+x+x adds a
    /// level per operator); deeper text is refused. Evaluating, compiling and deleting a tree recurse
    /// once per level, so this bound keeps them within a small stack (a host's audio thread).
    static constexpr int32_t kMaxTreeDepth = 256;

    /// The root of the tree (owned by the caller). Only the names of variables are read; the tree
    /// holds their indexes, so it evaluates with any set that has the same names in the same order.
    static ZeExpressionNode* Parse(ZeString text, const ZeExpressionVariables& variables);

    /// The 56 rows of the operator table in lookup order.
    static const ZeExpressionOperator* GetOperators() noexcept;
    static constexpr int32_t kOperatorCount = 56;

    using NodeStack = std::vector<std::unique_ptr<ZeExpressionNode>>;

    /// The two stacks of one bracket level: finished subtrees with their depths, and operators
    /// waiting for their operands with the number of operands below each when it was pushed (a
    /// prefix operator takes only an operand that follows it).
    struct Stacks
    {
        NodeStack operands;
        std::vector<int32_t> depths;
        NodeStack operators;
        std::vector<size_t> bases;
    };

    /// Parses one bracket level from position (advanced past the "," or ")" that ends it); depth
    /// counts the brackets around it, treeDepth receives the depth of the returned tree.
    static std::unique_ptr<ZeExpressionNode> ParseLevel(const ZeString& text, const ZeExpressionVariables& variables,
                                                        int32_t& position, int32_t depth, int32_t& treeDepth);
    /// Folds waiting operators of precedence up to limit into nodes; text serves the messages.
    static void ReduceOperators(const ZeString& text, Stacks& stacks, bool allowMissing, int32_t limit);
};

/// A compiled tree flattened into a list of instructions bound to one variable set: leaves cost
/// nothing, each operator one step with its operands read through pointers, in the tree's order of
/// evaluation. Evaluate gives the tree's value bit for bit, never fails and never allocates. The
/// set must outlive the program and keep its variables' sources as they were at Compile.
class ZeExpressionProgram
{
public:
    ZeExpressionProgram();
    ~ZeExpressionProgram();
    ZeExpressionProgram(const ZeExpressionProgram&) = delete;
    ZeExpressionProgram& operator=(const ZeExpressionProgram&) = delete;

    /// Replaces the program by root bound to variables. Only allocates.
    void Compile(const ZeExpressionNode& root, const ZeExpressionVariables& variables);
    /// Forgets the program; IsEmpty afterwards.
    void Clear() noexcept;
    bool IsEmpty() const noexcept { return m_result == nullptr; }
    double Evaluate() noexcept
    {
        // Sums, differences, products and negation run here; every other row through its function.
        // An operand that the step before has just computed is taken from the register that holds
        // it ("Prev" codes), and the last value is returned from there too, so that a formula's
        // chain of operations does not wait on memory between its steps.
        double value = 0.0;
        for (const Step* s = m_first; s != m_last; ++s)
        {
            switch (s->code)
            {
            case Code::Add: value = *s->a + *s->b; break;
            case Code::AddPrevFirst: value = value + *s->b; break;
            case Code::AddPrevSecond: value = *s->a + value; break;
            case Code::Subtract: value = *s->a - *s->b; break;
            case Code::SubtractPrevFirst: value = value - *s->b; break;
            case Code::SubtractPrevSecond: value = *s->a - value; break;
            case Code::Multiply: value = *s->a * *s->b; break;
            case Code::MultiplyPrevFirst: value = value * *s->b; break;
            case Code::MultiplyPrevSecond: value = *s->a * value; break;
            case Code::Negate: value = -*s->a; break;
            case Code::NegatePrev: value = -value; break;
            case Code::Call: value = RunRow(*s); break;
            }
            *s->out = value;
        }
        return m_first != m_last ? value : (m_result ? *m_result : 0.0);
    }

private:
    enum class Code : int32_t
    {
        Add,
        AddPrevFirst,
        AddPrevSecond,
        Subtract,
        SubtractPrevFirst,
        SubtractPrevSecond,
        Multiply,
        MultiplyPrevFirst,
        MultiplyPrevSecond,
        Negate,
        NegatePrev,
        Call,
    };
    struct Step
    {
        Code code;
        int32_t row;
        const double* a;
        const double* b;
        const double* c;
        double* out;
    };
    static double RunRow(const Step& step) noexcept;
    const double* Emit(const ZeExpressionNode& node, const ZeExpressionVariables& variables, bool treeOrder);

    std::vector<Step> m_steps;
    const Step* m_first = nullptr;
    const Step* m_last = nullptr;
    std::unique_ptr<double[]> m_cells; // constants and intermediate results
    int32_t m_used = 0;
    const double* m_result = nullptr;
};

/// A compiled tree evaluated over runs of up to kRun samples: every variable is a single value or
/// a column (one value per sample), and the variables marked recursive are columns that the caller
/// fills sample by sample from earlier results (a filter's output history). The steps that read no
/// recursive variable, directly or through other steps, run column by column over the whole run,
/// each a plain loop without per-sample dispatch; only the others run per sample. Every sample's
/// value equals the tree's bit for bit, since each step applies the same operation to the same
/// operands. Formulas that draw random numbers are refused (their draws would change order).
/// Never fails or allocates after Compile; the variables and columns must outlive the program.
class ZeExpressionBlockProgram
{
public:
    static constexpr int32_t kRun = 64;

    ZeExpressionBlockProgram();
    ~ZeExpressionBlockProgram();
    ZeExpressionBlockProgram(const ZeExpressionBlockProgram&) = delete;
    ZeExpressionBlockProgram& operator=(const ZeExpressionBlockProgram&) = delete;

    /// Binds root to the variables: variable k reads columns[k][i] at sample i when columns[k] is
    /// set, else its source; recursive[k] marks the columns filled during the run. False, and the
    /// program empty, when the formula draws random numbers. Only allocates.
    bool Compile(const ZeExpressionNode& root, const ZeExpressionVariables& variables, const double* const* columns,
                 const bool* recursive);
    bool IsEmpty() const noexcept { return !m_compiled; }
    /// Runs the column steps for samples 0 to count - 1 (count at most kRun); first in every run.
    void EvaluateColumns(int32_t count) noexcept;
    /// Evaluates samples 0 to count - 1 in turn after EvaluateColumns: each value, clamped to
    /// low..high, goes to results[i] before the next sample is evaluated, so results may be the
    /// recursive column that the next samples read (a filter's output history).
    void EvaluateSamples(int32_t count, double low, double high, double* results) noexcept;

private:
    enum class Code : int32_t
    {
        Add,
        Subtract,
        Multiply,
        Negate,
        Call,
    };
    struct Step
    {
        Code code;
        int32_t row;
        const double* a;
        const double* b;
        const double* c;
        int32_t aStride;
        int32_t bStride;
        int32_t cStride;
        // For the per-sample steps: the operation with the kinds of its operands (a column, a
        // single value, or the value the step before computed, still in the register).
        int32_t sampleCode;
        double* out;
    };
    struct Operand
    {
        const double* base;
        int32_t stride;
        bool recursive;
    };
    static double RunRow(const Step& step, int32_t i, double a, double b) noexcept;
    static int32_t SampleCode(Code code, int32_t aKind, int32_t bKind) noexcept;
    void FuseProducts() noexcept;
    Operand Emit(const ZeExpressionNode& node, const ZeExpressionVariables& variables, const double* const* columns,
                 const bool* recursive);

    std::vector<Step> m_columnSteps;
    std::vector<Step> m_sampleSteps;
    std::unique_ptr<double[]> m_constants;
    std::unique_ptr<double[]> m_columns; // kRun values per step
    int32_t m_constantCount = 0;
    int32_t m_columnCount = 0;
    const double* m_result = nullptr;
    int32_t m_resultStride = 0;
    bool m_resultIsLastStep = false;
    bool m_compiled = false;
};
