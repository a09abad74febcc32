#include "shell/record_buffer.h"

#include <gtest/gtest.h>

namespace tovmu {
namespace {

struct FieldCase {
  std::size_t field;
  const char* text;
  const char* record;  // the whole buffer after this and the cases before it
};

// Fields of widths 5, 3 and 4, set one after the other in one buffer.
constexpr FieldCase kFieldCases[] = {
    {1, "ab", "ab          "},      // left-justified, padded
    {3, "wxyz", "ab      wxyz"},    // exactly the width
    {2, "longer", "ab   lonwxyz"},  // cut to the width, neighbours untouched
    {1, "abcdefgh", "abcdelonwxyz"}, {1, "", "     lonwxyz"},  // empty: all blanks
    {2, "\x82", "     \x82  wxyz"},                            // bytes above 127 kept as they are
};

TEST(RecordBufferTest, SettingAFieldPadsAndCutsItInPlace) {
  RecordBuffer buffer({5, 3, 4});
  EXPECT_EQ(buffer.length(), 12u);
  EXPECT_EQ(buffer.bytes(), std::string(12, ' '));
  for (const FieldCase& c : kFieldCases) {
    buffer.set_field(c.field, c.text);
    EXPECT_EQ(buffer.bytes(), c.record) << "field " << c.field << " set to \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace tovmu
