#include "platform/programimage.h"
#include "qx_test.h"

#include <QFileInfo>

#include <unistd.h>

// The pages touched are the executable's own code: some, and never more than
// its file holds.
TEST(ProgramImageTest, TouchesTheExecutablesOwnCodeOnly)
{
    const size_t pages = qx::platform::touchProgramImage();
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    const auto fileBytes = size_t(QFileInfo(u"/proc/self/exe"_qs).size());
    EXPECT_GT(pages, 0u);
    EXPECT_LT(pages * page, fileBytes) << "pages of other objects were counted";
    EXPECT_EQ(qx::platform::touchProgramImage(), pages) << "the same segments each time";
}
