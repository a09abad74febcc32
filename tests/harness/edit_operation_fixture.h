// The edit operation's tests share this fixture: a scratch directory whose configuration lists
// one database, PROD (fields of 4, 3 and 2 characters), the headless machine, and what
// edit_database works with. The scripted keys for the editor itself are each test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/configuration_file.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "operations/edit_database.h"
#include "shell/session.h"
#include "support/direct_video.h"

namespace tovmu::testing {

class EditOperationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureDatabase products = NarrowDatabase("PROD");
    dir_.write("t.cfg", ConfigurationText({products}));
    session_.config_path = "t.cfg";
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  }

  // Keys for the editor go in as they are; the answers after it arrive only once the
  // operation waits for them, since the keys waiting when the editor closes are thrown away.
  void answer_later(std::string_view text) {
    for (char c : text) {
      machine_.display().press_when_waiting(Key::Char(static_cast<std::uint8_t>(c)));
    }
    machine_.display().press_when_waiting(keys::kEnter);
  }

  ScratchDirectory dir_;
  HeadlessMachine machine_;
  Session session_{machine_.machine()};
  DirectVideo video_{machine_.machine()};
  Catalogue catalogue_;
  EditState state_;
};

}  // namespace tovmu::testing
