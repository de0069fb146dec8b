// Entry of every test program: message boxes are recorded, never shown.
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ZeTestMessageBoxes::Install();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
