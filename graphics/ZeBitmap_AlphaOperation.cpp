// ZeBitmap::ParseAlphaOperation: the names of the alpha operations that settings texts use.
#include "graphics/ZeBitmap.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/search/ZeKeywordSwitch.h"

int32_t ZeBitmap::ParseAlphaOperation(const ZeString& text)
{
    if (text.IsEmpty())
        return 0;
    static constexpr const char* kNames[7] = {"None", "Set", "Add", "Subtract", "Max", "Min", "Mul"};
    static ZeKeywordSwitch<7> s_names(kNames);
    const int32_t index = s_names.Find(text);
    if (index < 0)
        throw ZeException("", ZeFormatter(ZeString("Invalid alpha operation string to parse ({0}).")).AddString(text));
    return index << 8;
}
