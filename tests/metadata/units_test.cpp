/*
 * Checks how a written unit line is split into name, description and symbol, and how unit names
 * are compared without regard to case; the two tests share no state.
 */
#include <gtest/gtest.h>

#include "metadata/units.h"

namespace {

TEST(Units, RespUnitsLinesSplitIntoNameAndDescription) {
  // A hyphen ends the name in "COUNTS-" but not inside "M/S-Velocity". Without a separator the
  // name keeps the whole text, while the symbol is its first word: "m/s velocity" gives "m/s".
  const struct {
    const char* written;
    const char* name;
    const char* description;
    const char* symbol;
  } cases[] = {
      {"M/S - Velocity in Meters Per Second", "M/S", "Velocity in Meters Per Second", "M/S"},
      {"  M/S**2 - Acceleration", "M/S**2", "Acceleration", "M/S**2"},
      {"COUNTS - Digital Counts", "COUNTS", "Digital Counts", "COUNTS"},
      {"COUNTS-", "COUNTS", "", "COUNTS"},
      {"V", "V", "", "V"},
      {"m/s velocity", "m/s velocity", "", "m/s"},
      {"M/S-Velocity", "M/S-Velocity", "", "M/S-Velocity"},
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const metadata::Units u = metadata::read_units(c.written);
    EXPECT_EQ(u.name, c.name) << c.written;
    EXPECT_EQ(u.description, c.description) << c.written;
    EXPECT_EQ(metadata::unit_symbol(c.written), c.symbol) << c.written;
  }
}

TEST(Units, NamesAreComparedWithoutCase) {
  EXPECT_TRUE(metadata::same_unit("M/S", "m/s"));
  EXPECT_TRUE(metadata::same_unit("", ""));
  EXPECT_FALSE(metadata::same_unit("M/S", "M/S**2"));
  // "M" is the tail of "NM", so a match on part of a name would fail here.
  EXPECT_FALSE(metadata::same_unit("M", "NM"));
  EXPECT_EQ(metadata::unit_key("nm/s**2"), "NM/S**2");
  EXPECT_TRUE(metadata::is_counts("counts"));
  EXPECT_TRUE(metadata::is_counts("COUNT"));
  EXPECT_FALSE(metadata::is_counts("COUNTS/S"));
  EXPECT_FALSE(metadata::is_counts(""));
}

} // namespace
