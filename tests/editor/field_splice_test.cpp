// The change to a line that keeps the fields after it in place, against a small model: the line
// blank-padded to well past the field, the field's columns rebuilt and cut back to its width,
// and the trailing blanks set aside on both sides.
#include "editor/field_splice.h"

#include <gtest/gtest.h>

#include <string>

namespace tovmu {
namespace {

// The model: the field's bytes replaced and then cut or blank-padded back to its width; a longer
// text fits only when what falls off the field's end is blanks.
bool ModelSplice(std::string& line, int first, int last, std::size_t at, std::size_t removed,
                 const std::string& inserted) {
  const auto width = static_cast<std::size_t>(last - first) + 1;
  std::string padded = line + std::string(width + 8, ' ');
  std::string field = padded.substr(static_cast<std::size_t>(first - 1), width);
  const std::size_t in_field = at - static_cast<std::size_t>(first - 1);
  const std::size_t cut = std::min(removed, width - in_field);
  field.replace(in_field, cut, inserted);
  if (field.size() > width) {
    if (field.find_first_not_of(' ', width) != std::string::npos ||
        in_field + inserted.size() > width) {
      return false;
    }
    field.resize(width);
  }
  field.resize(width, ' ');
  padded.replace(static_cast<std::size_t>(first - 1), width, field);
  line = padded;
  line.erase(line.find_last_not_of(' ') + 1);  // npos + 1 is 0: all blanks go
  return true;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(FieldSpliceTest, Cases) {
  struct Case {
    const char* name;
    std::string line;
    int first;
    int last;
    std::size_t at;
    std::size_t removed;
    std::string inserted;
    bool done;
    std::string after;
  };
  const Case kCases[] = {
      {"a character into room", "ab  |cd", 1, 4, 0, 0, "x", true, "xab |cd"},
      {"a character into a full field", "abcd|cd", 1, 4, 1, 0, "x", false, "abcd|cd"},
      {"a character at the field's last blank", "abc |cd", 1, 4, 3, 0, "x", true, "abcx|cd"},
      {"a character on a line that ends in the field", "ab", 1, 4, 1, 0, "x", true, "axb"},
      {"a character past the line's end", "ab", 1, 6, 4, 0, "x", true, "ab  x"},
      {"a character into the second field", "ab  |cd  |", 5, 9, 5, 0, "x", true, "ab  |xcd |"},
      {"one byte out", "abcd|cd", 1, 4, 1, 1, "", true, "acd |cd"},
      {"one byte out of a line that ends in the field", "abc", 1, 4, 0, 1, "", true, "bc"},
      {"nothing to take past the line's end", "ab", 1, 4, 3, 1, "", true, "ab"},
      {"a longer text into trailing blanks", "ab    |9", 1, 6, 0, 2, "wxyz", true, "wxyz  |9"},
      {"a longer text without the blanks", "ab  cd|9", 1, 6, 0, 2, "wxyz", false, "ab  cd|9"},
      {"a longer text at the field's end", "abcd  |9", 1, 6, 4, 2, "xyz", false, "abcd  |9"},
      {"a shorter text pads the field's end", "abcdef|9", 1, 6, 1, 3, "x", true, "axef  |9"},
      {"the same length", "abcdef|9", 1, 6, 1, 3, "xyz", true, "axyzef|9"},
  };
  for (const Case& c : kCases) {
    std::string line = c.line;
    EXPECT_EQ(FieldHasRoom(line, c.last, c.at, c.removed, c.inserted.size()), c.done) << c.name;
    EXPECT_EQ(SpliceInField(line, c.first, c.last, c.at, c.removed, c.inserted), c.done) << c.name;
    EXPECT_EQ(line, c.after) << c.name;
    std::string model = c.line;
    EXPECT_EQ(ModelSplice(model, c.first, c.last, c.at, c.removed, c.inserted), c.done) << c.name;
    if (c.done) {
      EXPECT_EQ(Trimmed(line), model) << c.name << ": against the model";
    }
  }
}

// One change, by SpliceInField and by the model: the same outcome, the same text once trailing
// blanks are set aside, and the bytes after the field (columns 7 on) never moved.
void ExpectAsTheModel(const std::string& original, std::size_t at, std::size_t removed,
                      const std::string& text) {
  constexpr int kFirst = 1;
  constexpr int kLast = 6;
  std::string line = original;
  std::string model = original;
  const bool done = SpliceInField(line, kFirst, kLast, at, removed, text);
  const std::string name =
      original + " at " + std::to_string(at) + " -" + std::to_string(removed) + " +" + text;
  EXPECT_EQ(done, ModelSplice(model, kFirst, kLast, at, removed, text)) << name;
  if (!done) {
    EXPECT_EQ(line, original) << name;
    return;
  }
  EXPECT_EQ(Trimmed(line), model) << name;
  if (original.size() > static_cast<std::size_t>(kLast)) {
    EXPECT_EQ(line.substr(kLast), original.substr(kLast)) << name << ": the bytes after the field";
  }
}

// Every change of up to three bytes for up to three, at every place of a field of a few lines.
TEST(FieldSpliceTest, AgreesWithTheModelEverywhere) {
  const std::string lines[] = {"", "a", "ab cd", "abcdef", "a  b  |rest", "abc   |x", "      |y"};
  const std::string texts[] = {"", "x", "xy", "xyz"};
  for (const std::string& original : lines) {
    for (std::size_t at = 0; at < 6; ++at) {
      for (std::size_t removed = 0; removed <= 3; ++removed) {
        for (const std::string& text : texts) {
          ExpectAsTheModel(original, at, removed, text);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
