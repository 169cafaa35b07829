#include "support/strstorew.h"

#include <gtest/gtest.h>

TEST(StrStoreWTest, DefaultIsEmptyWith32Units)
{
    StrStoreW s;
    EXPECT_EQ(s.getStringLength(), 0u);
    EXPECT_EQ(s.getCapacity(), 32u);
    EXPECT_EQ(s.view(), u"");
}
