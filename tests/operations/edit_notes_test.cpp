// The words of the edit operation's notes on another copy's edit and on another program's
// write, for each case they tell apart. Where the notes stand on the screen is the golden
// screens' (edit_screens_test.cpp) and the end-to-end tests'.
#include "operations/edit_notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovmu {
namespace {

// Builds file identities by hand and compares the paragraphs that the two note functions return
// with the full expected text, so no file, lock or second process is needed. Device is fixed at 1,
// which leaves inode, size and modification second as what a case can vary. Each expected note is
// a whole vector, so a missing, extra or reordered paragraph fails as a changed word does.
FileIdentity Identity(ino_t inode, off_t size, long modified) {
  FileIdentity identity;
  identity.device = 1;
  identity.inode = inode;
  identity.size = size;
  identity.modified.tv_sec = modified;
  return identity;
}

// Second paragraph of the note in all four cases, whatever happened to the file.
constexpr const char* kWhatTheAnswerDoes =
    "Saving now would throw away what that program wrote. Answer N to save the edited text over "
    "it anyway; otherwise the editor opens again with the edits kept.";

TEST(EditNotesTest, AChangedFileSaysWhatHappenedToIt) {
  struct Case {
    // An empty optional on either side means there was no file at that moment.
    std::optional<FileIdentity> loaded;
    std::optional<FileIdentity> now;
    const char* first;
  };
  // Inode 7 kept while 160 bytes become 240 reads as "changed"; inode 7 becoming 8 reads as
  // "replaced" even with size and time equal. That second pair's size of 1 also checks the
  // singular "byte".
  const Case kCases[] = {
      {Identity(7, 160, 100), Identity(7, 240, 200),
       "PROD.TXT was changed by another program while it was being edited: it held 160 bytes "
       "when it was loaded and holds 240 bytes now. Nothing has been written yet."},
      {Identity(7, 1, 100), Identity(8, 1, 100),
       "PROD.TXT was replaced by another program while it was being edited: it held 1 byte "
       "when it was loaded and holds 1 byte now. Nothing has been written yet."},
      {Identity(7, 160, 100), std::nullopt,
       "PROD.TXT was removed or renamed by another program while it was being edited. Nothing "
       "has been written yet."},
      {std::nullopt, Identity(7, 3, 100),
       "PROD.TXT was created by another program while it was being edited. Nothing has been "
       "written yet."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(ChangedFileNote("PROD.TXT", c.loaded, c.now),
              (std::vector<std::string>{c.first, kWhatTheAnswerDoes}));
  }
}

TEST(EditNotesTest, AnEditOfAnotherCopyNamesItsProcessWhenKnown) {
  EXPECT_EQ(EditLockedNote("SUB/PROD.TXT", 4711),
            (std::vector<std::string>{"SUB/PROD.TXT is being edited by another copy of TOVMU "
                                      "(process 4711), so it was left as it was.",
                                      "Try again when that edit has finished."}));
  // Process number 0 means the holder is not known, so the parenthesis is dropped; only the first
  // paragraph is compared here.
  EXPECT_EQ(EditLockedNote("PROD.TXT", 0)[0],
            "PROD.TXT is being edited by another copy of TOVMU, so it was left as it was.");
}

}  // namespace
}  // namespace tovmu
