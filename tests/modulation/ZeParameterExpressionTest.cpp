// Tests of link expressions (references, identity on failure, variables) and value-to-text
// templates.
#include "modulation/ZeParameterExpression.h"

#include "core/text/format/ZeValueText.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeNamedPointerList.h"
#include "modulation/ZePluginModulation.h"
#include "networks/expressions/ZeExpression.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>

// Checks how a link's formula is compiled and evaluated, and how a value template is turned into
// text. A formula that is the plain identity, fails to compile or is switched off passes its input
// through, so evaluation gives a number in each of these states. Formulas that refer to other
// links need their variables filled from the plug-in and the link list before they are evaluated.
// Templates are parsed into blocks, each with a formula and an optional format, and a parse
// failure becomes the displayed text.
TEST(ZeParameterExpressionTest, IdentityTextsCompileToNothing)
{
    // The identity is recognised whatever its letter case or trailing spaces, and an empty formula
    // counts as one too. No program is made for it, which is why IsValid is false although nothing
    // failed.
    for (const char* text : {"x", "X  ", ""})
    {
        SCOPED_TRACE(text);
        ZeParameterExpressionProgram program;
        program.Compile(ZeString::FromUTF8(text));
        EXPECT_FALSE(program.IsValid());
        EXPECT_DOUBLE_EQ(program.Evaluate(0.3), 0.3);
        EXPECT_EQ(program.GetText(), ZeString::FromUTF8(text)) << "the text keeps its own form";
    }
}

TEST(ZeParameterExpressionTest, ReferencesAreScannedFromEveryP)
{
    // The index counts from 0, so mp2 gives 1. A repeated reference is listed once, a p without
    // digits is kept with index -1, and at most four digits are read: p12345 is taken as 1234,
    // index 1233.
    struct Case
    {
        const char* text;
        int32_t count;
        int32_t index;
        bool multi;
    } cases[] = {
        {"mp2*x", 1, 1, true},
        {"p1+p1", 1, 0, false},
        {"pi*x", 1, -1, false},
        {"p12345", 1, 1233, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ZeParameterExpressionProgram program;
        program.Compile(ZeString::FromUTF8(c.text));
        // An assertion, because the next lines read element 0 and must not run on an empty list.
        ASSERT_EQ(static_cast<int32_t>(program.GetReferences().size()), c.count);
        EXPECT_EQ(program.GetReferences()[0].index, c.index);
        EXPECT_EQ(program.GetReferences()[0].multiParameter, c.multi);
    }
}

TEST(ZeParameterExpressionTest, ACompileErrorActsAsIdentityAndKeepsItsMessage)
{
    ZeParameterExpression expression;
    expression.SetEnabled(true);
    expression.SetExpression(ZeString("x*(2+"));
    EXPECT_FALSE(expression.IsValid());
    EXPECT_FALSE(expression.GetError().IsEmpty()) << "the editors show the language's message";
    EXPECT_EQ(expression.GetText(), ZeString("x*(2+")) << "the text is kept for the stored file";
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.42), 0.42);
    expression.SetExpression(ZeString("1-x"));
    EXPECT_TRUE(expression.IsValid());
    EXPECT_TRUE(expression.GetError().IsEmpty());
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.25), 0.75);
    // The same formula in other letters is not compiled again.
    expression.SetExpression(ZeString("1-X"));
    // The expression shows the text last given to it while the program keeps the text it was
    // compiled from, so the two may differ in letter case.
    EXPECT_EQ(expression.GetText(), ZeString("1-X"));
    EXPECT_EQ(expression.GetProgram()->GetText(), ZeString("1-x"));
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.25), 0.75);
    expression.SetEnabled(false);
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.25), 0.25) << "a disabled expression passes its input";
}

TEST(ZeParameterExpressionTest, VariablesReadTheSampleRateAndTheLinksTargets)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin, 48000.0);
    plugin->CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&plugin->sideChainMix));
    // This index lies outside the parameter list, so the second link exists but has no parameter
    // for p2 to read.
    lfo.AddLink(100000);
    plugin->sideChainMix.SetValue(0.25);
    ZeParameterExpression& expression = link->m_expression;
    expression.SetEnabled(true);
    // With x = 0.1 the terms are 0.1 + 0.25 + 0 + 0 + 0 + 48000/96000, which is 0.85. A reference
    // that cannot be resolved adds 0 and does not make the formula fail.
    expression.SetExpression(ZeString("x + p1 + p2 + p3 + mp1 + SR/96000"));
    // The variables are read here, before the evaluation, from the target values as they stand
    // now. The link list is passed in because p1, p2 and p3 count the links of this owner.
    ASSERT_TRUE(expression.FillVariables(plugin, &lfo.GetLinks()));
    // p1 = 0.25; p2 targets no parameter and p3 no link: both 0; no multiparameters: 0.
    EXPECT_DOUBLE_EQ(expression.Evaluate(0.1), 0.1 + 0.25 + 0.5);
}

TEST(ZeParameterExpressionTest, ANamedPointerListReadsItsOwnersValuesPastSixteenNames)
{
    // The formula's owner keeps the values; the list only points at them.
    double values[20] = {};
    // The list holds addresses into the array above, so the array must stay in place for as long
    // as the list or the formula is used.
    ZeNamedPointerList list;
    ZeString text("0");
    for (int32_t i = 0; i < 20; ++i)
    {
        ZeString name("p");
        name.Append(ZeString::FromInteger(i + 1));
        EXPECT_EQ(list.Add(name, &values[i]), &values[i]) << "returns the pointer it was given";
        text.Append(ZeString("+"));
        text.Append(name);
    }
    EXPECT_EQ(list.GetCount(), 20);
    // Positions follow the order of adding from 0, so the seventeenth name is found at 16.
    EXPECT_EQ(list.Find(ZeString("P17")), 16) << "found by name, case ignored";
    EXPECT_EQ(list.GetSource(19), &values[19]);
    // Parse returns a node that the caller owns. The text is 0+p1+p2 and so on up to p20, and its
    // names are looked up in the list while parsing.
    std::unique_ptr<ZeExpressionNode> formula(ZeExpression::Parse(text, list));
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->Evaluate(list), 0.0);
    values[0] = 1.0;
    values[16] = 0.5;
    values[19] = 0.25;
    EXPECT_DOUBLE_EQ(formula->Evaluate(list), 1.75) << "written by the owner after the parse";
}

TEST(ZeParameterExpressionTest, TemplatesRenderTheirBlocks)
{
    // The part after the semicolon is a number of decimals, held to 0 to 10, or a keyword. In the
    // two-block row x = 0.25 gives 0.25 and 0.75, which round to 0 and 1.
    struct Case
    {
        const char* name;
        const char* text;
        double x;
        const char* expected;
    } cases[] = {
        {"gain", "Gain {x*100;1} %", 0.25, "Gain 25.0 %"},
        {"three decimals", "{x;3}", 0.5, "0.500"},
        {"negative decimals clamp to 0", "{x;-4}", 0.5, "0"},
        {"twelve decimals clamp to 10", "{x;12}", 0.5, "0.5000000000"},
        {"empty option is 0 decimals", "{x*10;}", 0.5, "5"},
        {"unknown keyword: 2 decimals", "{x;Nothing}", 0.5, "0.50"},
        {"two blocks", "{x;0}/{1-x;0}", 0.25, "0/1"},
        {"missing brace", "Gain {x", 0.5, "Missing '}'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeValueModeExpression expression;
        expression.SetTemplate(ZeString::FromUTF8(c.text));
        // Render works straight after SetTemplate, with no Parse call by the user. The null
        // plug-in and link list are enough because these formulas read x alone.
        EXPECT_EQ(expression.Render(nullptr, nullptr, c.x).ToUTF8(), std::string(c.expected));
    }
}

TEST(ZeParameterExpressionTest, BlockKeywordsChooseTheValueFormat)
{
    // Keywords match in any letter case, and each hands the block's value to one of the shared
    // formatters. The note row is the exception to passing it unchanged: 0.5 gives the name for
    // 1.0.
    struct Case
    {
        const char* option;
        double x;
        ZeString expected;
    } cases[] = {
        {"Percents", 0.125, FormatRatioAsPercent(0.125)},
        {"VOLUME", 0.5, FormatDecibels(0.5)},
        {"panorama", -0.5, FormatPanning(-0.5)},
        {"time", 0.25, FormatMilliseconds(0.25)},
        {"phase", 0.25, FormatPhase(0.25)},
        {"frequency", 440.0, FormatFrequency(440.0)},
        {"note", 0.5, FormatFrequencyNoteName(1.0)},
        {"cents", 445.0, FormatFrequencyCents(445.0)},
        {"NoteAndCents", 445.0, FormatFrequencyAsNote(445.0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        ZeValueModeExpression expression;
        ZeString text("{x;");
        text.Append(ZeString::FromUTF8(c.option));
        text.AppendChar(u'}');
        expression.SetTemplate(text);
        EXPECT_EQ(expression.Render(nullptr, nullptr, c.x).ToUTF8(), c.expected.ToUTF8());
    }
}

TEST(ZeParameterExpressionTest, AFailingTemplateHasNoBlocksAndIsParsedOnce)
{
    ZeValueModeExpression expression;
    expression.SetTemplate(ZeString("{x"));
    expression.Parse();
    // A failed parse keeps no partial blocks, so the message is the whole display text.
    EXPECT_EQ(expression.GetBlockCount(), 0);
    EXPECT_EQ(expression.GetDisplayText(), ZeString("Missing '}'"));
    expression.SetTemplate(ZeString("{X"));
    expression.Parse();
    EXPECT_EQ(expression.GetDisplayText(), ZeString("Missing '}'")) << "a change of case only is no change";
    // A real change of text drops the earlier error and lets the next Parse build the one block.
    expression.SetTemplate(ZeString("{x}"));
    expression.Parse();
    EXPECT_EQ(expression.GetBlockCount(), 1);
}
