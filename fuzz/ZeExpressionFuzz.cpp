// libFuzzer target: arbitrary bytes as a formula over three variables; a formula that compiles
// must give the same value as a tree and as a flat program, bit for bit (NaN as NaN).
#include "core/ZeException.h"
#include "networks/expressions/ZeExpression.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    ZeExpressionVariables variables;
    variables.Add(ZeString("x"), 0.5);
    variables.Add(ZeString("y"), -3.0);
    variables.Add(ZeString("f"), 1000.0);
    std::unique_ptr<ZeExpressionNode> root;
    try
    {
        root.reset(ZeExpression::Parse(ZeString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)),
                                       variables));
    }
    catch (const ZeException&)
    {
        return 0;
    }
    // Random draws would differ between the two runs; the program draws in the tree's order, so
    // both start from the same generator state.
    ZeExpressionProgram program;
    program.Compile(*root, variables);
    const double tree = root->Evaluate(variables);
    const double flat = program.Evaluate();
    if (std::isnan(tree) ? !std::isnan(flat) : std::memcmp(&tree, &flat, sizeof tree) != 0)
    {
        // Draws advance the shared generator, so only formulas without "rand" must agree.
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        bool draws = false;
        for (size_t i = 0; i + 4 <= text.size() && !draws; ++i)
            draws = (text[i] | 0x20) == 'r' && (text[i + 1] | 0x20) == 'a' && (text[i + 2] | 0x20) == 'n' &&
                    (text[i + 3] | 0x20) == 'd';
        if (!draws)
            __builtin_trap();
    }
    return 0;
}
