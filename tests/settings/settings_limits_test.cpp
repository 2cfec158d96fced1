// A settings file beyond the input limit.
#include <gtest/gtest.h>

#include "base/platform.hpp"
#include "base/text.hpp"
#include "files/input_limits.hpp"
#include "settings/settings.hpp"
#include "support/input_limit_files.hpp"
#include "support/test_support.hpp"

namespace journex {
namespace {

namespace fs = std::filesystem;

TEST(SettingsLimits, SettingsFileBeyondTheLimitGivesTheDefaultsAndStaysAsItIs) {
  test::TempDir dir;
  const fs::path file = dir / kSettingsFileName;
  // One byte over the limit is the smallest size that has to be turned down; a sparse file reaches
  // it without its bytes being written out.
  test::MakeSparseFile(file, kMaxSettingsFileBytes + 1);
  const LoadedSettings loaded = LoadSettings(dir.path());
  EXPECT_NE(loaded.error.find(PathText(file)), std::string::npos) << ToUtf8(loaded.error);
  EXPECT_EQ(loaded.state.archive_days, kDefaultArchiveDays);
  EXPECT_TRUE(loaded.state.report_as_doc);
  // Turning the file down must neither cut nor replace it, so its length is compared again after
  // the load.
  EXPECT_EQ(fs::file_size(file), kMaxSettingsFileBytes + 1);
}

}  // namespace
}  // namespace journex
