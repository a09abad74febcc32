#include "files/line_count.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "harness/line_end_cases.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::kLineEndCases;
using testing::LineEndCase;
using testing::ScratchDirectory;

int Count(const std::string& name, std::size_t buffer_length = 4096) {
  std::string buffer(buffer_length, ' ');
  return CountLines(name, buffer);
}

TEST(CountLinesTest, LineEnds) {
  ScratchDirectory scratch;
  for (const LineEndCase& c : kLineEndCases) {
    scratch.write("DATA.TXT", c.bytes);
    EXPECT_EQ(Count("DATA.TXT"), c.lines) << '"' << c.bytes << '"';
  }
}

// Lines as the text input reads them, counted here by walking the whole text at once.
int ModelCount(const std::string& text) {
  int lines = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' || text[k] == '\n') {
      ++lines;
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
        ++k;
      }
    } else if (k + 1 == text.size()) {
      ++lines;
    }
  }
  return lines;
}

TEST(CountLinesTest, PiecesOfTheBufferLengthAgreeWithTheWholeFile) {
  std::mt19937 random(99);
  const char* kEnds[] = {"\r\n", "\r", "\n", "\r\n\r\n", ""};
  std::string text;
  while (text.size() < 200000) {
    text += std::string(random() % 90, 'x');
    text += kEnds[random() % 5];
  }
  ScratchDirectory scratch;
  scratch.write("MIXED.TXT", text);
  for (std::size_t length : {256, 257, 4095, 4096, 65536, 300000}) {
    EXPECT_EQ(Count("MIXED.TXT", length), ModelCount(text)) << "buffer " << length;
  }

  // 10 000 CR LF lines with one CR LF split between the first two 4096-byte pieces.
  std::string lines = std::string(4095, 'a') + "\r\n";
  for (int k = 1; k < 10000; ++k) {
    lines += "line " + std::to_string(k) + "\r\n";
  }
  ASSERT_EQ(lines[4095], '\r');
  scratch.write("SPLIT.TXT", lines);
  EXPECT_EQ(Count("SPLIT.TXT", 4096), 10000);
  EXPECT_EQ(Count("SPLIT.TXT", 256), 10000);
}

// Generated files against the model, read in pieces of many lengths: every line-end form, a
// CR as the last byte of a piece with its LF first in the next (or another byte there), a CR
// as the file's last byte, and now and then a mark that ends the text.
TEST(CountLinesTest, GeneratedFilesInPiecesOfManyLengthsAgreeWithTheModel) {
  std::mt19937 random(4242);
  const char* kEnds[] = {"\r\n", "\r", "\n", "\n\r", ""};
  ScratchDirectory scratch;
  for (int round = 0; round < 60; ++round) {
    const std::size_t piece = 256 + random() % 70000;
    std::string text;
    const std::size_t size = random() % 3 == 0 ? random() % 600 : random() % 300000;
    while (text.size() < size) {
      text += std::string(random() % 100, static_cast<char>('a' + random() % 26));
      text += kEnds[random() % 5];
    }
    // A CR at the end of each of the first pieces, then LF or another byte.
    for (std::size_t at = piece - 1; at + 1 < text.size() && at < 5 * piece; at += piece) {
      text[at] = '\r';
      text[at + 1] = random() % 2 == 0 ? '\n' : 'z';
    }
    if (random() % 4 == 0 && !text.empty()) {
      text.back() = '\r';
    }
    std::string counted = text;
    if (random() % 5 == 0 && !text.empty()) {
      const std::size_t at = random() % text.size();
      text[at] = '\x1a';
      counted = text.substr(0, at);
    }
    scratch.write("GEN.TXT", text);
    ASSERT_EQ(Count("GEN.TXT", piece), ModelCount(counted))
        << "round " << round << ", " << text.size() << " bytes in pieces of " << piece;
  }
}

TEST(CountLinesTest, EndOfFileMarkInALaterPieceEndsTheCount) {
  ScratchDirectory scratch;
  std::string text;
  for (int k = 0; k < 100; ++k) {
    text += "line\r\n";
  }
  scratch.write("MARKED.TXT", text + "\x1a" + text);
  for (std::size_t length : {256, 4096}) {
    EXPECT_EQ(Count("MARKED.TXT", length), 100) << "buffer " << length;
  }
}

// The count looks for the mark in the same pass that counts, many bytes at a time: a mark at
// any place, near the ends of those stretches and of the pieces too, counts what comes before
// it and nothing after.
TEST(CountLinesTest, EndOfFileMarkAnywhereCountsOnlyTheTextBeforeIt) {
  std::mt19937 random(7);
  const char* kEnds[] = {"\r\n", "\r", "\n"};
  std::string text;
  while (text.size() < 9000) {
    text += std::string(random() % 40, 'y');
    text += kEnds[random() % 3];
  }
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < 70; ++at) {
    places.push_back(at);
  }
  for (std::size_t edge : {255u, 256u, 4080u, 4096u, 8160u, 8192u}) {
    for (std::size_t at = edge - 34; at <= edge + 34; at += 3) {
      places.push_back(at);
    }
  }
  places.push_back(text.size() - 1);
  ScratchDirectory scratch;
  for (std::size_t at : places) {
    std::string marked = text;
    marked[at] = '\x1a';
    scratch.write("MARKED.TXT", marked);
    for (std::size_t length : {256, 4096, 65536}) {
      ASSERT_EQ(Count("MARKED.TXT", length), ModelCount(text.substr(0, at)))
          << "mark at " << at << ", buffer " << length;
    }
  }
}

TEST(CountLinesTest, FailuresGiveMinusOne) {
  ScratchDirectory scratch;
  scratch.write("DATA.TXT", "abc\r\n");
  ::mkdir("SUBDIR", 0755);
  ::mkfifo("PIPE", 0644);
  struct Case {
    const char* name;
    std::string path;
    std::size_t buffer_length;
  };
  const Case kCases[] = {
      {"missing file", "MISSING.TXT", 4096},
      {"missing path", "NODIR/DATA.TXT", 4096},
      {"empty name", "", 4096},
      {"name with a NUL", std::string("DATA.TXT\0x", 10), 4096},
      {"name too long for the system", std::string(5000, 'a'), 4096},
      {"buffer of 255", "DATA.TXT", 255},
      {"empty buffer", "DATA.TXT", 0},
      {"a directory", "SUBDIR", 4096},
      {"a pipe, without waiting for a writer", "PIPE", 4096},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Count(c.path, c.buffer_length), -1) << c.name;
  }
  EXPECT_EQ(Count("DATA.TXT", 256), 1);
  EXPECT_EQ(Count(scratch.path().string() + "/DATA.TXT", 256), 1);
}

TEST(CountLinesTest, AccessDenied) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads files without read permission";
  }
  ScratchDirectory scratch;
  scratch.write("LOCKED.TXT", "abc\r\n");
  ::chmod("LOCKED.TXT", 0);
  EXPECT_EQ(Count("LOCKED.TXT"), -1);
}

}  // namespace
}  // namespace tovmu
