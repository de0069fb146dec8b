// Entry of every test program: message boxes are recorded, never shown.
#include "tests/support/ZeTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZeTestMessageBoxes::Install();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // ctest runs a suite per process and reports it as skipped only when nothing in it ran: a suite
    // with one skipped test among passing ones passes, and its output lists the skipped test.
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (run.skipped_test_count() > 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0)
        std::puts("Every test of this run was skipped.");
    return result;
}
