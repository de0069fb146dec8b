// The message-box recorder used by every test program.
#include "tests/support/ZeTestSupport.h"

#include <mutex>

namespace
{
std::mutex s_mutex;
std::vector<ZeMessageBoxRequest> s_boxes;

void Record(const ZeMessageBoxRequest& request)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_boxes.push_back(request);
}
} // namespace

void ZeTestMessageBoxes::Install()
{
    ZeMessageBox::SetHook(&Record);
}

std::vector<ZeMessageBoxRequest> ZeTestMessageBoxes::Take()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    std::vector<ZeMessageBoxRequest> boxes;
    boxes.swap(s_boxes);
    return boxes;
}

void ZeTestMessageBoxes::Clear()
{
    Take();
}
