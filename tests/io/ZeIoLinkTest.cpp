// The io test program links against the io library and its compression libraries.
#include "io/ZeForward.h"

#include <gtest/gtest.h>
#include <zlib.h>

TEST(ZeIoLinkTest, ZlibIsTheVersionWeBuiltAgainst)
{
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
}
