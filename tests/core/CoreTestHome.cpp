// Every core test process starts from an empty home folder of its own: the
// processors the tests build read the presets folder and the preferences, and
// a folder shared with earlier runs (a factory bank installed there, a preset
// saved) would change what they start from.
#include <gtest/gtest.h>

#include "PrivateHome.h"

namespace
{

struct EmptyHome : ::testing::Environment
{
    void SetUp() override { vorlane::test::privateHome ("vorlane-core-home"); }
};

[[maybe_unused]] const auto* const emptyHome = ::testing::AddGlobalTestEnvironment (new EmptyHome);

} // namespace
