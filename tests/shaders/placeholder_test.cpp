/*
 * Shows that the test program links, through one Floor call.
 */
#include <gtest/gtest.h>
#include "shaders/QORMoxShading.h"
TEST(Placeholder, Links) { EXPECT_EQ(Floor(-2.5f), -3); }
