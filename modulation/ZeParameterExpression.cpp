// ZeParameterExpression: compiling a link's formula against its fixed value slots, evaluating it,
// and the value-to-text templates built from such formulas.
#include "modulation/ZeParameterExpression.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "modulation/ZeNamedPointerList.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "networks/expressions/ZeExpression.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Accepts the ten ASCII digits alone, so the callers may take c - u'0' as a value of 0..9.
bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// The format keywords of a template block's option; a keyword's index is its format kind.
constexpr const char* kFormatKeywords[] = {"",      "percents",  "volume", "panorama", "time",
                                           "phase", "frequency", "note",   "cents",    "noteandcents"};

// Starts at 1 because entry 0 is the empty keyword of the plain number. Case does not matter:
// "Volume" gives 2. An option that matches no keyword gives 0, so its block prints a plain number.
int32_t LookupFormatKind(const ZeString& option)
{
    for (int32_t kind = 1; kind < static_cast<int32_t>(std::size(kFormatKeywords)); ++kind)
        if (option.EqualsNoCase(ZeString::FromUTF8(kFormatKeywords[kind])))
            return kind;
    return 0;
}

// The number of decimals counts for the plain number alone; the format kinds pass just the value
// on.
ZeString FormatBlockValue(double value, int32_t kind, int32_t decimals)
{
    switch (kind)
    {
    case 1: return FormatRatioAsPercent(value);
    case 2: return FormatDecibels(value);
    case 3: return FormatPanning(value);
    case 4: return FormatMilliseconds(value);
    case 5: return FormatPhase(value);
    case 6: return FormatFrequency(value);
    // The three note formats get at least 1.0, so zero, negative values and NaN (which std::max
    // drops here, as 1.0 is its first argument) do not reach them.
    case 7: return FormatFrequencyNoteName(std::max(1.0, value));
    case 8: return FormatFrequencyCents(std::max(1.0, value));
    case 9: return FormatFrequencyAsNote(std::max(1.0, value));
    default:
    {
        // The longest finite double has 309 digits before the point; with a sign, the point and
        // the 10 decimals that Parse allows at most, the text still fits.
        char buffer[400];
        std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
        return ZeString::FromUTF8(buffer);
    }
    }
}
} // namespace

ZeParameterExpressionProgram::ZeParameterExpressionProgram() = default;
// Defined here because the header merely declares the list and node types that the unique_ptr
// members delete.
ZeParameterExpressionProgram::~ZeParameterExpressionProgram() = default;

// The tree and the variable list go before the references, since the list holds pointers into
// them. The text and the error message stay: Compile stores the message first and then calls this.
void ZeParameterExpressionProgram::Clear() noexcept
{
    m_root.reset();
    m_valid = false;
    m_variables.reset();
    m_references.clear();
}

void ZeParameterExpressionProgram::Compile(const ZeString& text)
{
    ZeString work = text;
    work.Trim();
    work.MakeLower();
    Clear();
    m_error = ZeString();
    if (!work.IsEmpty() && !(work == "x"))
    {
        // Every "p" is a reference, also inside a function name ("pi" binds "p" with no number,
        // which reads 0): the language sees each one as a variable of its own name.
        const ZeString p("p");
        // Example: "mp12+p3" finds its first "p" at 1 and reads 12, which gives index 11, start 0
        // and length 4 with the "m"; the search goes on at 4 and finds "p3" at 5, with index 2.
        for (int32_t a = work.Find(p, 0); a >= 0;)
        {
            int32_t c = 0;
            int32_t number = 0;
            bool digits = false;
            // At most four characters after the "p" are read, a sign included, so the number stays
            // within 9999 and cannot overflow.
            const int32_t limit = std::min(work.Length(), a + 5);
            int32_t k = a + 1;
            const bool negative = k < limit && work[k] == u'-';
            if (negative)
                ++k;
            for (; k < limit && IsDigit(work[k]); ++k)
            {
                number = number * 10 + (work[k] - u'0');
                digits = true;
            }
            // A minus belongs to the name only when a digit follows it: in "p-x" the length stays
            // that of the bare "p" and the minus is left to the language as an operator.
            c = digits ? k - a - 1 : 0;
            if (negative && digits)
                number = -number;
            Reference reference;
            reference.multiParameter = a > 0 && work[a - 1] == u'm';
            reference.index = digits ? number - 1 : -1;
            reference.start = reference.multiParameter ? a - 1 : a;
            reference.length = c + 1 + (reference.multiParameter ? 1 : 0);
            // One slot serves every use of the same reference: "p2*p2" adds a single variable, and
            // FillVariables has one value to write.
            const bool listed =
                std::any_of(m_references.begin(), m_references.end(),
                            [&](const Reference& r)
                            { return r.index == reference.index && r.multiParameter == reference.multiParameter; });
            if (!listed)
                m_references.push_back(reference);
            a = work.Find(p, a + 1 + c);
        }
        m_variables = std::make_unique<ZeNamedPointerList>();
        m_variables->Add(ZeString("x"), &m_x);
        m_variables->Add(ZeString("SR"), &m_sampleRate);
        // The list keeps the address of each reference's value, so this runs after the last
        // push_back. Adding to or removing from m_references later would leave the tree reading
        // through dangling pointers; GetReferences is there for writing the values in place.
        for (Reference& reference : m_references)
            m_variables->Add(work.Mid(reference.start, reference.length), &reference.value);
        try
        {
            m_root.reset(ZeExpression::Parse(work, *m_variables));
            m_valid = m_root != nullptr;
        }
        catch (const ZeException& e)
        {
            // Stored files rely on a failing formula acting as identity; the message stays for the
            // editors.
            m_error = e.GetMessage();
            Clear();
        }
    }
    // The text is kept as given, also after a failure, so that CompileHeld recognises a failing
    // formula and does not compile it again at each call.
    m_text = text;
}

// Passes x to the tree through the m_x slot, so a call changes the program and two threads must
// not evaluate it at once. The other slots hold what FillVariables wrote last; before the first
// fill the references read 0 and the sample rate 44100.
double ZeParameterExpressionProgram::Evaluate(double x) noexcept
{
    if (!m_valid)
        return x;
    m_x = x;
    return m_root->Evaluate(*m_variables);
}

ZeParameterExpression::ZeParameterExpression()
    : m_text("x")
{
}

ZeParameterExpression::~ZeParameterExpression() = default;

ZeValueModeExpression::ZeValueModeExpression()
    : m_textToValueText("x")
{
    // Without this, CompileHeld would drop the program instead of compiling the "Text to value"
    // formula.
    m_textToValue.SetEnabled(true);
}

// SetEnabled just sets the flag; the program is made or dropped here. So the flag is set first and
// the text given afterwards, as ZeValueModeExpression::Parse does.
void ZeParameterExpression::SetExpression(const ZeString& text)
{
    ZeLockGuard guard(m_lock, true, 1);
    CompileHeld(text);
}

void ZeParameterExpression::CompileHeld(const ZeString& text)
{
    // Stored before the enabled test, so that a switched-off formula still takes the new text and
    // keeps it for later.
    m_text = text;
    if (!m_enabled)
    {
        m_program.reset();
        return;
    }
    // A program that holds this text already (ignoring case) stays as it is.
    if (m_program != nullptr && m_program->GetText().EqualsNoCase(text))
        return;
    if (m_program == nullptr)
        m_program = std::make_unique<ZeParameterExpressionProgram>();
    m_program->Compile(text);
}

// Never waits: while another thread compiles or fills, the value passes through unshaped for this
// call.
double ZeParameterExpression::Evaluate(double x) noexcept
{
    if (!m_enabled || !m_lock.TryLockInline())
        return x;
    const double y = m_program != nullptr ? m_program->Evaluate(x) : x;
    m_lock.UnlockInline();
    return y;
}

// Runs before Evaluate, which reads the slots written here. Also returns false when another thread
// holds the lock; the slots then keep the values of the previous fill.
bool ZeParameterExpression::FillVariables(ZeAudioPlugin* plugin,
                                          const std::vector<std::unique_ptr<ZeParameterLink>>* links) noexcept
{
    if (!m_enabled || !m_lock.TryLockInline())
        return false;
    const bool valid = m_program != nullptr && m_program->IsValid();
    if (valid)
    {
        if (plugin != nullptr)
            m_program->m_sampleRate = plugin->GetSampleRate();
        for (ZeParameterExpressionProgram::Reference& reference : m_program->GetReferences())
        {
            // Reset first, so that a reference that cannot be resolved below reads 0 and not the
            // value of an earlier fill.
            reference.value = 0.0;
            if (reference.multiParameter)
            {
                // "mp" + n reads multiparameter n's value (0 outside the list).
                if (const ZeMultiParameter* multi =
                        plugin != nullptr ? ZePluginModulation(*plugin).GetMultiParameter(reference.index) : nullptr)
                    reference.value = multi->GetValue();
                continue;
            }
            if (links == nullptr || plugin == nullptr)
                continue;
            // A bare "p" has index -1 and ends here, as does a number beyond the owner's links.
            if (reference.index < 0 || reference.index >= static_cast<int32_t>(links->size()))
                continue;
            const ZeAudioPluginBase::Parameter* record = plugin->GetRecord((*links)[reference.index]->GetTargetIndex());
            if (record != nullptr && record->parameter != nullptr)
                reference.value = record->parameter->GetNormalisedValue();
        }
    }
    m_lock.UnlockInline();
    return valid;
}

// Leaves the text and the enabled flag alone. Evaluate acts as identity until the next
// SetExpression, which compiles even the same text again because there is no program to compare
// with.
void ZeParameterExpression::DeleteProgram() noexcept
{
    m_lock.Lock(true, 1, false);
    m_program.reset();
    m_lock.Unlock(1);
}

void ZeParameterExpression::RegisterDependencies(ZeAudioPlugin& plugin, int32_t owner, int32_t target)
{
    ZeLockGuard guard(m_lock, true, 1);
    if (!m_enabled || m_program == nullptr || !m_program->IsValid())
        return;
    // A multiparameter never depends on itself: it would be applied again without end.
    const auto add = [&](int32_t index)
    {
        if (index == owner)
            return;
        if (ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(index))
            multi->AddDependent(owner);
    };
    // Example: for owner 0 with "mp3+mp1", multiparameter 2 gets 0 as a dependent, and index 0 is
    // skipped as the owner itself. "p" references are not registered.
    for (const ZeParameterExpressionProgram::Reference& reference : m_program->GetReferences())
        if (reference.multiParameter)
            add(reference.index);
    if (target >= 0)
        add(target);
}

// The caller holds the lock of the expression that owns program. The occurrences are searched for
// in text anew, because a reference's start counts in the trimmed formula, which may be one block
// of a whole template, and repeated references are listed once.
void ZeParameterExpression::CollectRenumbering(ZeAudioPlugin& plugin, const ZeParameterExpressionProgram& program,
                                               const ZeString& text, const ZeHashMap<ZeString, ZeString>& identities,
                                               std::vector<ZeExpressionRename>& renames)
{
    const int32_t count = plugin.GetMultiParameterCount();
    for (const ZeParameterExpressionProgram::Reference& reference : program.GetReferences())
    {
        // The range test also protects the call below, whose result is used without a null test.
        if (!reference.multiParameter || reference.index < 0 || reference.index >= count)
            continue;
        const ZeString identity = ZePluginModulation(plugin).GetMultiParameter(reference.index)->GetIdentityText();
        const ZeString* mapped = identities.Find(identity);
        if (mapped == nullptr || mapped->EqualsNoCase(identity))
            continue;
        // The mapped identity is turned back into a position in the current list; when no
        // multiparameter has it, the reference keeps its number.
        int32_t number = -1;
        for (int32_t j = 0; j < count && number < 0; ++j)
            if (ZePluginModulation(plugin).GetMultiParameter(j)->GetIdentityText() == *mapped)
                number = j;
        if (number < 0)
            continue;
        ZeString oldName("mp");
        oldName.Append(ZeString::FromInteger(reference.index + 1));
        const ZeString newNumber = ZeString::FromInteger(number + 1);
        // Example: with multiparameter 1 now standing at 3, "mp1*mp12" matches at 0 and at 4; the
        // second match is followed by "2" and skipped, which gives "mp3*mp12".
        for (int32_t at = text.FindNoCase(oldName, 0); at >= 0; at = text.FindNoCase(oldName, at + oldName.Length()))
        {
            const int32_t end = at + oldName.Length();
            // "mp1" is not the start of "mp12".
            if (end < text.Length() && IsDigit(text[end]))
                continue;
            ZeString replacement = text.Mid(at, 2);
            replacement.Append(newNumber);
            renames.push_back({at, oldName.Length(), replacement});
        }
    }
}

void SortReplacementsByPosition(std::vector<ZeExpressionRename>& renames)
{
    std::stable_sort(renames.begin(), renames.end(),
                     [](const ZeExpressionRename& a, const ZeExpressionRename& b) { return a.position > b.position; });
}

// The positions must differ from one another. Example: exchanging 1 and 10 in "mp1+mp10" first
// puts "mp1" at 4 and then "mp10" at 0, giving "mp10+mp1"; the other way round, the longer first
// name would have moved the second one to 5.
ZeString ZeParameterExpression::ApplyRenumbering(const ZeString& text, std::vector<ZeExpressionRename> renames)
{
    // From the end, so that each position still means what it meant in the original text.
    SortReplacementsByPosition(renames);
    ZeString result = text;
    for (const ZeExpressionRename& rename : renames)
    {
        result.Delete(rename.position, rename.length);
        result.Insert(rename.position, rename.text);
    }
    return result;
}

void ZeParameterExpression::RenumberReferences(ZeAudioPlugin& plugin, const ZeHashMap<ZeString, ZeString>& identities)
{
    ZeLockGuard guard(m_lock, true, 1);
    // A switched-off formula has no program: its references are read from a compilation of its own.
    ZeParameterExpressionProgram scratch;
    const ZeParameterExpressionProgram* program = m_program.get();
    if (program == nullptr)
    {
        // A formula that does not compile ends up with no references, so nothing is collected and
        // its text stays as it is.
        scratch.Compile(m_text);
        program = &scratch;
    }
    std::vector<ZeExpressionRename> renames;
    CollectRenumbering(plugin, *program, m_text, identities, renames);
    if (renames.empty())
        return;
    // The lock is held already, hence CompileHeld. For a switched-off formula it stores the new
    // text and makes no program.
    CompileHeld(ApplyRenumbering(m_text, std::move(renames)));
}

ZeString ZeParameterExpression::GetError() const
{
    return m_program != nullptr ? m_program->GetError() : ZeString();
}

void ZeValueModeExpression::Parse()
{
    if (m_parsed && m_template.EqualsNoCase(m_parsedTemplate))
        return;
    // Noted before the work starts, so that a template that fails is not parsed again at each
    // Render.
    m_parsed = true;
    m_parsedTemplate = m_template;
    m_blocks.clear();
    ZeString work = m_template;
    try
    {
        // Each block is cut out of work, so t is both its place in the display text and the point
        // where the search goes on. Example: "Gain {x*100;1} %" leaves "Gain  %" with a block at 5
        // and 1 decimal, and x = 0.5 renders as "Gain 50.0 %".
        for (int32_t t = work.FindChar(u'{', 0); t >= 0; t = work.FindChar(u'{', t))
        {
            const int32_t end = work.FindChar(u'}', t);
            if (end < 0)
                throw ZeException("", "Missing '}'", ZeErrorCode::General);
            ZeString inner = work.Mid(t + 1, end - t - 1);
            work.Delete(t, end - t + 1);
            Block block;
            const int32_t semicolon = inner.FindChar(u';', 0);
            if (semicolon >= 0)
            {
                const ZeString option = inner.Mid(semicolon + 1, inner.Length());
                inner.Truncate(semicolon);
                if (option.IsIntegerText())
                {
                    int32_t i = 0;
                    const bool negative = i < option.Length() && option[i] == u'-';
                    if (negative)
                        ++i;
                    int32_t decimals = 0;
                    // The cap at each digit keeps a long number from overflowing; the clamp below
                    // then brings it to 10, and a negative one to 0.
                    for (; i < option.Length() && IsDigit(option[i]); ++i)
                        decimals = std::min(decimals * 10 + (option[i] - u'0'), 1000);
                    block.decimals = std::clamp(negative ? -decimals : decimals, 0, 10);
                }
                else
                {
                    block.decimals = 2;
                    block.kind = LookupFormatKind(option);
                }
            }
            block.expression = std::make_unique<ZeParameterExpression>();
            block.expression->SetEnabled(true);
            block.expression->SetExpression(inner);
            block.position = t;
            m_blocks.push_back(std::move(block));
        }
        // Render inserts from the last block to the first, so an inserted value does not shift the
        // places still to come. Adjacent blocks share a position, and there too the earlier one,
        // inserted later, ends up in front.
        std::reverse(m_blocks.begin(), m_blocks.end());
        m_displayText = work;
    }
    catch (const ZeException& e)
    {
        m_displayText = e.GetMessage();
        // With no blocks left, Render shows the message alone.
        m_blocks.clear();
    }
}

ZeString ZeValueModeExpression::Render(ZeAudioPlugin* plugin,
                                       const std::vector<std::unique_ptr<ZeParameterLink>>* links, double x)
{
    Parse();
    ZeString text = m_displayText;
    for (Block& block : m_blocks)
    {
        // The result is not needed: an invalid block formula evaluates to x itself, which is then
        // formatted like any other value.
        block.expression->FillVariables(plugin, links);
        const double value = block.expression->Evaluate(x);
        text.Insert(std::min(block.position, text.Length()), FormatBlockValue(value, block.kind, block.decimals));
    }
    return text;
}

void ZeValueModeExpression::CompileTextToValue()
{
    // Typing a value compiles only when the formula changed; a failing formula stays invalid and
    // passes typed numbers through.
    const ZeParameterExpressionProgram* program = m_textToValue.GetProgram();
    if (program != nullptr && program->GetText().EqualsNoCase(m_textToValueText))
        return;
    try
    {
        m_textToValue.SetExpression(m_textToValueText);
    }
    catch (const ZeException&)
    {
    }
}

double ZeValueModeExpression::TextToValue(ZeAudioPlugin* plugin,
                                          const std::vector<std::unique_ptr<ZeParameterLink>>* links,
                                          const ZeString& text)
{
    CompileTextToValue();
    const double typed = text.ToDouble();
    if (!m_textToValue.FillVariables(plugin, links))
        return typed;
    // Example: with "x/100", typing 50 gives 0.5 and typing 150 gives 1.0 after the clamp. With
    // the formula "x" there is no valid program, so 50 has already been returned as 50.
    return std::clamp(m_textToValue.Evaluate(typed), 0.0, 1.0);
}

// Uses the blocks of the last Parse and the program of the last CompileTextToValue; neither is run
// here, so a text set since then has to be parsed or compiled first.
void ZeValueModeExpression::RegisterDependencies(ZeAudioPlugin& plugin, int32_t owner)
{
    for (Block& block : m_blocks)
        block.expression->RegisterDependencies(plugin, owner);
    m_textToValue.RegisterDependencies(plugin, owner);
}

void ZeValueModeExpression::RenumberReferences(ZeAudioPlugin& plugin, const ZeHashMap<ZeString, ZeString>& identities)
{
    // Brings the blocks in line with the current template, as the positions collected below count
    // in m_template.
    Parse();
    std::vector<ZeExpressionRename> renames;
    for (Block& block : m_blocks)
    {
        ZeParameterExpression& expression = *block.expression;
        ZeLockGuard guard(expression.GetLock(), true, 1);
        if (const ZeParameterExpressionProgram* program = expression.GetProgram())
            ZeParameterExpression::CollectRenumbering(plugin, *program, m_template, identities, renames);
    }
    // Two blocks that read the same multiparameter find the same occurrences: each is renamed once.
    std::sort(renames.begin(), renames.end(),
              [](const ZeExpressionRename& a, const ZeExpressionRename& b) { return a.position < b.position; });
    // std::unique drops equal neighbours only, hence the sort before it. In "{mp1}/{mp1*2}" both
    // blocks find both places, so two of the four renames go; applied twice, a rename would cut
    // into text already replaced.
    renames.erase(std::unique(renames.begin(), renames.end(),
                              [](const ZeExpressionRename& a, const ZeExpressionRename& b)
                              { return a.position == b.position; }),
                  renames.end());
    if (!renames.empty())
    {
        m_template = ZeParameterExpression::ApplyRenumbering(m_template, std::move(renames));
        Parse();
    }
    // The order matters: compiling first hands the current text to m_textToValue, which renumbers
    // its own copy. Copying the result back keeps the next CompileTextToValue from bringing the
    // old numbers back.
    CompileTextToValue();
    m_textToValue.RenumberReferences(plugin, identities);
    m_textToValueText = m_textToValue.GetText();
}
