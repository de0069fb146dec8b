// ZeParameterExpression: the algebraic formula of a parameter link over x, SR, "mp" + n and "p" + n,
// and ZeValueModeExpression, a value-to-text template of formula blocks.
#pragma once

#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeExpressionNode;
class ZeNamedPointerList;
class ZeParameterLink;

/// One replacement of a renumbering: the text at position (length characters) becomes text.
struct ZeExpressionRename
{
    int32_t position = 0;
    int32_t length = 0;
    ZeString text;
};

/// Orders renames by position from the largest to the smallest, equal positions keeping their
/// order, so that applying them in that order leaves the positions of those still to come valid.
void SortReplacementsByPosition(std::vector<ZeExpressionRename>& renames);

/// One compiled formula: the parsed tree and the value slots its names are bound to. A reference
/// "p" + n reads the target of link n of the owner, "mp" + n multiparameter n; both are resolved to
/// fixed slots when compiled. Compile never throws: a failing text leaves the program invalid and
/// keeps the language's message. Owned by its ZeParameterExpression; one thread at a time.
class ZeParameterExpressionProgram
{
public:
    struct Reference
    {
        int32_t start = 0;
        int32_t length = 0;
        int32_t index = -1; ///< 0-based; -1 when no digit followed
        bool multiParameter = false;
        double value = 0.0;
    };

    ZeParameterExpressionProgram();
    ~ZeParameterExpressionProgram();
    ZeParameterExpressionProgram(const ZeParameterExpressionProgram&) = delete;
    ZeParameterExpressionProgram& operator=(const ZeParameterExpressionProgram&) = delete;

    /// Compiles the text (trimmed and lowered); "x" and the empty text give no program.
    void Compile(const ZeString& text);
    /// Deletes the tree, marks the program invalid and empties names, bindings and references.
    void Clear() noexcept;
    bool IsValid() const noexcept { return m_valid; }
    /// The tree's value at x; x itself when invalid. Never allocates.
    double Evaluate(double x) noexcept;
    const ZeString& GetText() const noexcept { return m_text; }
    /// The language's message of the last failing compilation (empty after a good one).
    const ZeString& GetError() const noexcept { return m_error; }
    std::vector<Reference>& GetReferences() noexcept { return m_references; }
    const std::vector<Reference>& GetReferences() const noexcept { return m_references; }
    double m_sampleRate = 44100.0;

private:
    std::vector<Reference> m_references;
    std::unique_ptr<ZeNamedPointerList> m_variables;
    std::unique_ptr<ZeExpressionNode> m_root;
    ZeString m_text;
    ZeString m_error;
    double m_x = 0.0;
    bool m_valid = false;
};

/// The formula of a link: its text ("x" by default), the enabled and post-process switches and
/// the compiled program. A disabled or invalid expression acts as identity, so a stored formula
/// that no longer compiles keeps its link working and its text for the editors. An exclusive lock
/// serialises compiling, filling and evaluating, so the audio thread may evaluate (taking the lock
/// with a try) while the editor changes the text.
class ZeParameterExpression
{
public:
    ZeParameterExpression();
    ~ZeParameterExpression();
    ZeParameterExpression(const ZeParameterExpression&) = delete;
    ZeParameterExpression& operator=(const ZeParameterExpression&) = delete;

    /// Takes the text and compiles it when enabled, unless the program holds this text already
    /// (ignoring case); deletes the program when disabled. Takes the lock (waiting); never throws
    /// for the text.
    void SetExpression(const ZeString& text);
    /// The expression's value at x; x when disabled, without program or invalid. Takes the lock
    /// with a try; a busy lock gives x.
    double Evaluate(double x) noexcept;
    /// Fills SR and the references' values (links: the owner's links, may be null); false when
    /// disabled, without program or invalid. Reads the plug-in's parameters; no allocation.
    bool FillVariables(ZeAudioPlugin* plugin, const std::vector<std::unique_ptr<ZeParameterLink>>* links) noexcept;
    void DeleteProgram() noexcept;
    /// Makes multiparameter owner a dependent of every multiparameter that the valid program reads
    /// ("mp" + n) and of multiparameter target (a link's target when it is a multiparameter's value;
    /// -1: none), never of owner itself, so that owner is applied again after them. Nothing without
    /// a valid program. Waits for the lock.
    void RegisterDependencies(ZeAudioPlugin& plugin, int32_t owner, int32_t target = -1);
    /// After multiparameters moved: identities maps the identity text of a multiparameter
    /// (ZeMultiParameter::GetIdentityText) to the identity text of the one that now stands for it.
    /// Each "mp" + n the formula reads whose multiparameter is mapped to another one becomes "mp" +
    /// that one's number (every occurrence not followed by a digit; the letters keep their case),
    /// all at once, so exchanging two references is safe; the text is compiled again. A switched-off
    /// formula is renumbered too, so that it reads the same multiparameters when switched on again.
    /// Waits for the lock.
    void RenumberReferences(ZeAudioPlugin& plugin, const ZeHashMap<ZeString, ZeString>& identities);
    /// The replacements that renumber the "mp" references of program (found in text) by identities.
    static void CollectRenumbering(ZeAudioPlugin& plugin, const ZeParameterExpressionProgram& program,
                                   const ZeString& text, const ZeHashMap<ZeString, ZeString>& identities,
                                   std::vector<ZeExpressionRename>& renames);
    /// The text with the replacements applied from the highest position down (positions of the text
    /// as it was).
    static ZeString ApplyRenumbering(const ZeString& text, std::vector<ZeExpressionRename> renames);

    const ZeString& GetText() const noexcept { return m_text; }
    bool IsEnabled() const noexcept { return m_enabled; }
    void SetEnabled(bool on) noexcept { m_enabled = on; }
    bool IsPostProcess() const noexcept { return m_postProcess; }
    void SetPostProcess(bool on) noexcept { m_postProcess = on; }
    bool HasProgram() const noexcept { return m_program != nullptr; }
    bool IsValid() const noexcept { return m_program != nullptr && m_program->IsValid(); }
    /// The message of the last failing compilation, for the editors; empty otherwise.
    ZeString GetError() const;
    ZeParameterExpressionProgram* GetProgram() noexcept { return m_program.get(); }
    ZeCriticalSectionLock& GetLock() noexcept { return m_lock; }

private:
    /// SetExpression for a caller that holds the lock.
    void CompileHeld(const ZeString& text);

    ZeString m_text;
    bool m_enabled = false;
    bool m_postProcess = false;
    std::unique_ptr<ZeParameterExpressionProgram> m_program;
    ZeCriticalSectionLock m_lock;
};

/// A value-to-text template such as "Gain {x*100;1} %": text with formula blocks in braces, each
/// with an optional ";" option (decimals 0..10, or a format keyword), and the "Text to value"
/// formula that turns a typed number back into a value. Parsed only when its text changed
/// (ignoring case); a brace left open shows "Missing '}'" as the whole text. GUI thread.
class ZeValueModeExpression
{
public:
    struct Block
    {
        std::unique_ptr<ZeParameterExpression> expression;
        int32_t position = 0;
        int32_t decimals = 2;
        int32_t kind = 0; ///< 0 plain number, 1 "percents" … 9 "noteandcents"
    };

    ZeValueModeExpression();

    void SetTemplate(const ZeString& text) { m_template = text; }
    const ZeString& GetTemplate() const noexcept { return m_template; }
    /// Parses the template into blocks and the display text (no-op when it did not change).
    void Parse();
    /// The template rendered at x, the blocks' references read from the plug-in and links.
    ZeString Render(ZeAudioPlugin* plugin, const std::vector<std::unique_ptr<ZeParameterLink>>* links, double x);
    const ZeString& GetDisplayText() const noexcept { return m_displayText; }
    int32_t GetBlockCount() const noexcept { return static_cast<int32_t>(m_blocks.size()); }

    /// The "Text to value" formula's text (compiled by CompileTextToValue).
    void SetTextToValue(const ZeString& text) { m_textToValueText = text; }
    const ZeString& GetTextToValue() const noexcept { return m_textToValueText; }
    /// Compiles the "Text to value" formula when its text changed (ignoring case); never throws.
    void CompileTextToValue();
    /// The typed number through the "Text to value" formula, clamped to 0..1; the number itself,
    /// unclamped, when the formula does not compile.
    double TextToValue(ZeAudioPlugin* plugin, const std::vector<std::unique_ptr<ZeParameterLink>>* links,
                       const ZeString& text);
    /// Every block's and the "Text to value" formula's multiparameter references as dependencies of
    /// multiparameter owner (ZeParameterExpression::RegisterDependencies).
    void RegisterDependencies(ZeAudioPlugin& plugin, int32_t owner);
    /// After multiparameters moved (see ZeParameterExpression::RenumberReferences): the blocks'
    /// references are renumbered in the template, which is parsed again, and the "Text to value"
    /// formula is renumbered and compiled again.
    void RenumberReferences(ZeAudioPlugin& plugin, const ZeHashMap<ZeString, ZeString>& identities);

private:
    ZeString m_template;
    ZeString m_parsedTemplate;
    bool m_parsed = false;
    ZeString m_displayText;
    std::vector<Block> m_blocks;
    ZeString m_textToValueText;
    ZeParameterExpression m_textToValue;
};
