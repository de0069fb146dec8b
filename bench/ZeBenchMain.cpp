// Entry of the benchmark program. Benchmarks run unattended (often under Xvfb with nobody at the
// screen), so no message box may wait for an answer here: every box and question is written to the
// error output at once, and a question is answered as dismissed. The program installs its one editor
// kit first: the editors of every plug-in kind and the custom GUI's pieces, as a product shows them
// (the developer tools' pieces would add their buttons to every editor measured).
#include "customgui/ZeCustomGUIKit.h"
#include "platform/ZeMessageBox.h"

#include <benchmark/benchmark.h>

namespace
{
void WriteBox(const ZeMessageBoxRequest& request)
{
    ZeMessageBox::WriteToStandardError(request);
}

int32_t WriteQuestion(const ZeMessageBoxRequest& request)
{
    ZeMessageBox::WriteToStandardError(request);
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    ZeMessageBox::SetHook(&WriteBox);
    ZeMessageBox::SetQuestionHook(&WriteQuestion);
    static const ZeCustomGUIKit kit;
    ZeEditorKit::Install(&kit);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
