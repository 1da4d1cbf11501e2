/*
 * Makes an empty taList and checks that its size is zero.
 */
#include <gtest/gtest.h>
#include "taList.h"
TEST(Smoke, Builds) { taList<taNBase> l; EXPECT_EQ(l.size, 0); }
