// The pass's record writer (line views into the text input's pieces, records written in place
// into reused pieces) against the record maker it replaced, kept here as the model, fed by a
// byte-by-byte model of the data file's line rules: many generated data files, with CR LF, LF
// and lone CR line ends, Ctrl-Z end marks, empty lines, lines shorter than the key fields, long
// lines and lines across pieces, bytes 128-255, a-z/A-Z mixes, and the 32,767-line limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doorfiles/record_pass.h"
#include "harness/model_lines.h"
#include "harness/product_entry.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::EntryWith;
using testing::ModelLines;

using testing::ScratchDirectory;

struct Files {
  std::string records, primary_index, secondary_index;
  bool operator==(const Files&) const = default;
};

// The landed record maker, line at a time into growing strings: the model.
class LandedRecords {
 public:
  explicit LandedRecords(const CatalogueEntry& entry)
      : primary_start_(static_cast<std::size_t>(entry.start_of(entry.index_field_1) - 1)),
        primary_width_(static_cast<std::size_t>(entry.width_of(entry.index_field_1))),
        secondary_start_(static_cast<std::size_t>(entry.start_of(entry.index_field_2) - 1)),
        secondary_width_(static_cast<std::size_t>(entry.width_of(entry.index_field_2))) {}

  void add_line(std::string_view line, int line_number, Files& out) {
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    key_.clear();
    AppendUpperCased(key_, FieldText(line, primary_start_, primary_width_));
    if (key_ != previous_primary_key_) {
      AppendPadded(out.primary_index, key_, primary_width_);
      out.primary_index += static_cast<char>(line_number & 0xFF);
      out.primary_index += static_cast<char>((line_number >> 8) & 0xFF);
      previous_primary_key_.swap(key_);
    }
    AppendPadded(out.records, line, kRecordLength);
    std::size_t start = out.secondary_index.size();
    AppendUpperCased(out.secondary_index, FieldText(line, secondary_start_, secondary_width_));
    out.secondary_index.append(secondary_width_ - (out.secondary_index.size() - start), ' ');
  }

 private:
  static std::string_view FieldText(std::string_view line, std::size_t start, std::size_t width) {
    return start >= line.size() ? std::string_view{} : line.substr(start, width);
  }
  static void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    std::size_t used = text.size() < width ? text.size() : width;
    out.append(text.data(), used);
    out.append(width - used, ' ');
  }
  static void AppendUpperCased(std::string& out, std::string_view text) {
    for (char c : text) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
    }
  }

  std::size_t primary_start_, primary_width_, secondary_start_, secondary_width_;
  std::string previous_primary_key_, key_;
};

class KeepingSink final : public RecordSink {
 public:
  FileStatus take(const RecordPieces& pieces) override {
    all.records += pieces.records;
    all.primary_index += pieces.primary_index;
    all.secondary_index += pieces.secondary_index;
    return FileStatus::Ok();
  }
  Files all;
};

// The pass over `bytes` as PROD.TXT against the model; the records are compared when the model
// reads the file to its end within the limit.
void ExpectAgreement(const ScratchDirectory& dir, const CatalogueEntry& entry,
                     const std::string& bytes) {
  dir.write("PROD.TXT", bytes);
  TextInputFile data;
  ASSERT_TRUE(OpenDataFile(data, "PROD.TXT").done());
  DerivedRecords records(entry);
  KeepingSink sink;
  PassResult pass = RunRecordPass(data, records, sink, {});

  std::vector<std::string> lines = ModelLines(bytes);
  if (lines.size() > static_cast<std::size_t>(kMaxDataLines)) {
    EXPECT_EQ(pass.outcome, PassOutcome::kTooManyLines);
    EXPECT_EQ(pass.lines, kMaxDataLines);
    return;
  }
  ASSERT_TRUE(pass.done()) << pass.status.cause;
  ASSERT_EQ(pass.lines, static_cast<int>(lines.size()));
  LandedRecords model(entry);
  Files expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    model.add_line(lines[i], static_cast<int>(i + 1), expected);
  }
  // Compared file by file, so a failure names the file rather than dumping all three.
  EXPECT_EQ(sink.all.records, expected.records);
  EXPECT_EQ(sink.all.primary_index, expected.primary_index);
  EXPECT_EQ(sink.all.secondary_index, expected.secondary_index);
}

// Random layouts and data files. Lines come in runs sharing a start, some with their case
// changed, so equal keys, case-only differences and keys cut short by the line end occur.
class DataFileGenerator {
 public:
  explicit DataFileGenerator(unsigned seed) : random_(seed) {}

  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  CatalogueEntry layout() {
    std::vector<int> widths;
    int room = 80;
    int field_count = 1 + below(5);
    for (int k = 0; k < field_count && room > 0; ++k) {
      int width = 1 + below(k + 1 == field_count ? room : std::min(room, 12));
      widths.push_back(width);
      room -= width;
    }
    int fields = static_cast<int>(widths.size());
    return EntryWith(widths, 1 + below(fields), 1 + below(fields));
  }

  // A data file of about `lines` lines, each with its own line end or the file's one form.
  std::string data_file(int lines) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    int form = below(4);  // 0-2: one form for the file, 3: mixed
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
      bytes += line();
      if (i + 1 < lines || below(2) == 0) {
        bytes += kEnds[form < 3 ? form : below(3)];
      }
    }
    if (below(4) == 0) {  // a DOS end mark, with whatever follows it
      bytes += '\x1a';
      bytes += line() + "\r\n" + line();
    }
    return bytes;
  }

 private:
  std::string line() {
    int kind = below(20);
    if (kind == 0) {
      return "";
    }
    if (kind < 5 || run_.empty()) {
      run_ = text(kind == 1 ? 100 + below(3000) : kind == 2 ? below(8) : below(100));
    }
    std::string next =
        run_.substr(0, static_cast<std::size_t>(below(static_cast<int>(run_.size()) + 1)));
    if (below(4) == 0 && !next.empty()) {
      std::size_t at = static_cast<std::size_t>(below(static_cast<int>(next.size())));
      next[at] = static_cast<char>(next[at] ^ 0x20);  // a-z <-> A-Z, and its neighbours
      if (next[at] == '\r' || next[at] == '\n' || next[at] == '\x1a') {
        next[at] = 'q';
      }
    }
    return next;
  }

  // Letters of both cases with their neighbours in the code table, blanks, digits and any byte
  // from 128 up; never a line end or the end mark.
  std::string text(int length) {
    static const std::string kLetters = "aAbBzZqQ  09.`{@[";
    std::string t;
    for (int n = 0; n < length; ++n) {
      int pick = below(4);
      t += pick == 0 ? static_cast<char>(128 + below(128))
                     : kLetters[static_cast<std::size_t>(below(static_cast<int>(kLetters.size())))];
    }
    return t;
  }

  std::mt19937 random_;
  std::string run_;
};

TEST(RecordWriterAgreementTest, MatchesTheLandedRecordMakerOnGeneratedDataFiles) {
  ScratchDirectory dir;
  DataFileGenerator generate(20261224);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Mostly small files; every tenth runs to several pieces of the data file and of records.
    int lines = trial % 10 == 0 ? 1000 + generate.below(3000) : generate.below(60);
    ExpectAgreement(dir, generate.layout(), generate.data_file(lines));
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

// A line end on the boundary of the text input's 64 KiB pieces: a CR LF split by it, a CR as
// the piece's last byte with a line after it, an LF there; and a line longer than a piece.
TEST(RecordWriterAgreementTest, MatchesItAcrossTheDataFilesPieces) {
  constexpr std::size_t kPiece = 64 * 1024;
  ScratchDirectory dir;
  CatalogueEntry entry = EntryWith({10, 30, 40}, 1, 2);
  std::string filler;  // whole lines, so the next line starts where the case wants it
  while (filler.size() < kPiece - 200) {
    filler +=
        "maker " + std::to_string(filler.size() % 7) + " item " + std::string(30, 'x') + "\r\n";
  }
  auto line_to_boundary = [&filler](std::size_t end_at) {
    return filler + "Tail " + std::string(end_at - filler.size() - 5, 't');
  };
  const std::string kCases[] = {
      line_to_boundary(kPiece - 1) + "\r\nnext line\r\n",
      line_to_boundary(kPiece - 1) + "\rnext line\r\n",
      line_to_boundary(kPiece - 1) + "\r",
      line_to_boundary(kPiece - 1) + "\nnext\n",
      line_to_boundary(kPiece) + "\r\nnext\r\n",
      line_to_boundary(kPiece - 2) + "\r\n\r\nafter an empty line",
      "short\r\n" + std::string(3 * kPiece + 17, 'L') + "\r\nlast",
  };
  for (const std::string& bytes : kCases) {
    SCOPED_TRACE(bytes.size());
    ExpectAgreement(dir, entry, bytes);
  }
}

// 32,767 lines in each line-end form are read whole; a 32,768th line, even an empty one, is
// refused; what follows a Ctrl-Z does not count.
TEST(RecordWriterAgreementTest, MatchesItAtTheLineLimit) {
  ScratchDirectory dir;
  CatalogueEntry entry = EntryWith({6, 4}, 1, 2);
  auto lines = [](const char* end) {
    std::string bytes;
    for (int i = 1; i <= kMaxDataLines; ++i) {
      bytes += "key" + std::to_string(i / 3) + (i % 2 == 0 ? "ab" : "AB") + end;
    }
    return bytes;
  };
  const std::string kCases[] = {
      lines("\r\n"),
      lines("\n"),
      lines("\r"),
      lines("\r\n").substr(0, lines("\r\n").size() - 2),  // the last line without its end
      lines("\r\n") + "\x1a" + "more\r\n",
      lines("\r\n") + "\r\n",  // one empty line too many
      lines("\r") + "\r",
      lines("\n") + "x",
  };
  for (const std::string& bytes : kCases) {
    SCOPED_TRACE(bytes.size());
    ExpectAgreement(dir, entry, bytes);
  }
}

}  // namespace
}  // namespace tovmu
