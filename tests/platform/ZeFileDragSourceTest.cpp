// Tests of the URI list a file drag hands to the receiving program.
#include "platform/ZeFileDragSource.h"

#include <gtest/gtest.h>

TEST(ZeFileDragSourceTest, TheUriListPercentEncodesAllButUnreservedCharactersAndSlashes)
{
    struct Case
    {
        const char* name;
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "/home/u/take-1_a.b~c.wav", "file:///home/u/take-1_a.b~c.wav\r\n"},
        {"space", "/tmp/my take.wav", "file:///tmp/my%20take.wav\r\n"},
        {"non-ASCII letter, upper-case hex", "/tmp/\xC3\xA9t\xC3\xA9.wav", "file:///tmp/%C3%A9t%C3%A9.wav\r\n"},
        {"reserved and percent", "/a#b?c%d&e+f;g=h:i@j!k'l(m)n*o,p$q[r]s",
         "file:///a%23b%3Fc%25d%26e%2Bf%3Bg%3Dh%3Ai%40j%21k%27l%28m%29n%2Ao%2Cp%24q%5Br%5Ds\r\n"},
        {"controls and line ends", "/x\r\ny\t\x7F", "file:///x%0D%0Ay%09%7F\r\n"},
        {"root", "/", "file:///\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeFileDragSource::MakeUriList(c.path), c.expected);
    }
}
