// The display of in-process tests, benchmarks and fuzz targets: plays a script of keys, counts
// beeps and presents, shows nothing. When the script has run out and the program waits for a
// key, the run ends with ScriptExhausted, so a test can never hang; the program does not know
// the exception, which unwinds through it as any other does (every file and lock released by
// its destructor) to the harness that ran it (headless_program.h). A script may also deliver
// terminal input with arrival times on a clock of the display's own, decoded as the terminal
// display decodes what it reads (key_decoder.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <string_view>

#include "platform/display.h"
#include "platform/key_decoder.h"

// The display's names stay in the program's namespace, beside the displays the program itself
// runs on, so the tests of every layer name them as they name those.
namespace tovmu {

// The script ran out while the program waited for a key.
class ScriptExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "key script exhausted"; }
};

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(bool colour = true) : colour_(colour) {}

  // Keys delivered one at a time whenever the program reads the keyboard (a peek included).
  void press(Key key) { script_.push_back({key, kOnRead}); }
  // A key delivered only when the program waits for input (blocking, or with a time-out),
  // never to a bare poll or peek: so a peek finds the keyboard empty, as after a key pressed
  // once rather than held down. A program that only polls gets it after the many fruitless
  // polls that would otherwise end the run, so it cannot hang.
  void press_when_waiting(Key key) { script_.push_back({key, kOnWait}); }
  void type(std::string_view text);
  // A key that arrives while the program works: after `steps` step checks counted from the
  // moment the key before it was delivered (or from now when it is first). F1 in the middle of
  // an index build is scripted this way.
  void press_after_steps(Key key, int steps) { script_.push_back({key, steps}); }
  // Terminal input arriving `at` on the display's clock, which starts at 0 and moves on only
  // with the program's animation frames (a 60th of a second each), its pauses and its waits
  // for input (to the next arrival). Characters as the terminal sends them, Esc included, or
  // a named key; what has arrived is decoded when the program next reads the keyboard or
  // steps, with the Esc delay's wait for what follows an Esc, as on the terminal. Scripted in
  // order with the keys above, and after any of them.
  void arrive(std::chrono::milliseconds at, std::u32string_view characters);
  void arrive(std::chrono::milliseconds at, Key named_key);
  // The display's clock, which is also the time the program sees.
  std::chrono::nanoseconds now() const override { return now_; }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int frames() const { return frames_; }
  std::size_t keys_left() const { return script_.size(); }

  void present(const TextScreen& screen) override;
  void present_frame(const TextScreen& screen) override;
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override;
  void idle_step(const TextScreen& screen, Keyboard& keyboard) override;
  void pause(std::chrono::nanoseconds duration) override { now_ += duration; }
  void beep() override { ++beeps_; }
  bool has_colour() const override { return colour_; }
  void set_bracketed_paste(bool on) override {
    bracketed_paste_ = on;
    paste_switches_ += 1;
  }
  // Whether the program has bracketed paste on now, and how often it switched it.
  bool bracketed_paste() const { return bracketed_paste_; }
  int paste_switches() const { return paste_switches_; }

 private:
  static constexpr int kOnRead = -1;
  static constexpr int kOnWait = -2;
  static constexpr int kArrives = -3;

  struct Scripted {
    Key key;
    int steps;  // kOnRead, kOnWait, kArrives, or the step countdown
    // For kArrives: a character (else `key` is a named key) and its arrival.
    char32_t character = 0;
    bool is_character = false;
    std::chrono::nanoseconds at{};
  };

  void deliver(Keyboard& keyboard);
  bool next_arrives() const { return !script_.empty() && script_.front().steps == kArrives; }
  // Decodes the terminal input that has arrived by now into the keyboard.
  void deliver_arrived(Keyboard& keyboard);
  // The script's next step for a read of the keyboard when terminal input is next.
  void read_arrivals(Keyboard& keyboard, std::chrono::milliseconds timeout);

  std::deque<Scripted> script_;
  bool colour_;
  int beeps_ = 0;
  int presents_ = 0;
  int frames_ = 0;
  bool bracketed_paste_ = false;
  int paste_switches_ = 0;
  std::uint64_t idle_polls_ = 0;
  std::chrono::nanoseconds now_{0};
  KeyDecoder decoder_;
};

}  // namespace tovmu
