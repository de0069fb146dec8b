// Entry of the benchmark program. Benchmarks run unattended (often under Xvfb with nobody at the
// screen), so no message box may wait for an answer here: every box and question is written to the
// error output at once, and a question is answered as dismissed.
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

// The start-up benchmark's child processes (ZeStartupBench.cpp): -1 when argv[1] is none.
int ZeRunStartChild(const char* argument);

int main(int argc, char** argv)
{
    if (argc > 1)
        if (const int code = ZeRunStartChild(argv[1]); code >= 0)
            return code;
    ZeMessageBox::SetHook(&WriteBox);
    ZeMessageBox::SetQuestionHook(&WriteQuestion);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
