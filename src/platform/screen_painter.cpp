#include "platform/screen_painter.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cell_insert.h"
#include "platform/cell_pair.h"
#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tovmu {
namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;
constexpr std::int32_t kUnknown = -1;
// Row moves tried per present: the ones that spare the most cells.
constexpr std::size_t kMostRowMoves = 3;
// A row move is tried only when it spares at least this many cells.
constexpr int kLeastCellsSparedByMove = 8;
// A present that costs this much as it is may cost less with the screen cleared from one of
// the first kMostClears rows that differ.
constexpr std::size_t kLeastBytesForClear = 256;
constexpr int kMostClears = 3;
// Cells in a row that still differ at a column where the erase controls pay.
constexpr int kLeastCellsForLineErase = 3;

// A parameterised control filled in. ReadTerminalControls has dropped every control that
// terminfo cannot fill in, so that the empty answer to a failure never stands for a move.
std::string Filled(const std::string& control, int value) {
  const char* filled = tiparm(control.c_str(), value);
  return filled != nullptr ? WithoutPadding(filled) : std::string();
}
std::string Filled(const std::string& control, int first, int second) {
  const char* filled = tiparm(control.c_str(), first, second);
  return filled != nullptr ? WithoutPadding(filled) : std::string();
}

bool Plain(const TerminalStyle& style) {
  return !style.bold && !style.blink && !style.reverse;
}

// The parameters of a control that is one select-graphic-rendition sequence, "ESC [ ... m".
std::optional<std::string> SgrParameters(const std::string& control) {
  if (control.size() < 3 || control.compare(0, 2, "\033[") != 0 || control.back() != 'm') {
    return std::nullopt;
  }
  std::string parameters = control.substr(2, control.size() - 3);
  if (!std::all_of(parameters.begin(), parameters.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ';'; })) {
    return std::nullopt;
  }
  return parameters.empty() ? std::string("0") : parameters;
}

}  // namespace

class FilledControls {
 public:
  // `control` filled in with `value`.
  const std::string& one(const std::string& control, int value) {
    if (value < 0 || value >= kCachedValues) {
      scratch_ = Filled(control, value);
      return scratch_;
    }
    std::vector<std::optional<std::string>>& values = one_[&control];
    values.resize(kCachedValues);
    std::optional<std::string>& slot = values[static_cast<std::size_t>(value)];
    if (!slot) {
      slot = Filled(control, value);
    }
    return *slot;
  }
  // The cursor address `control` filled in with (row, column), both from 0.
  const std::string& address(const std::string& control, int row, int column) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
      scratch_ = Filled(control, row, column);
      return scratch_;
    }
    addresses_.resize(TextScreen::kCells);
    std::optional<std::string>& slot =
        addresses_[static_cast<std::size_t>(TextScreen::IndexOf(row + 1, column + 1))];
    if (!slot) {
      slot = Filled(control, row, column);
    }
    return *slot;
  }

 private:
  static constexpr int kCachedValues = 256;
  std::map<const std::string*, std::vector<std::optional<std::string>>> one_;
  std::vector<std::optional<std::string>> addresses_;
  std::string scratch_;
};

namespace {

// Whether `control` is "ESC[39;49m" or "ESC[49;39m": default colours and nothing else.
bool ResetsOnlyColours(const std::string& control) {
  std::optional<std::string> parameters = SgrParameters(control);
  return parameters && (*parameters == "39;49" || *parameters == "49;39");
}

// A move of whole rows on the terminal: rows `top` .. `bottom` (from 0) move `distance` rows
// up (positive) or down (negative); the rows that come free are erased.
struct RowMove {
  int top = 0;
  int bottom = 0;
  int distance = 0;
  int spared = 0;  // cells that then need not be sent
};

bool RowShows(const std::int32_t* shown, const Cell* wanted) {
  return std::equal(wanted, wanted + kColumns, shown,
                    [](Cell cell, std::int32_t known) { return known == cell; });
}

int CellsDiffering(const std::int32_t* shown, const Cell* wanted) {
  int differing = 0;
  for (int k = 0; k < kColumns; ++k) {
    differing += shown[k] == wanted[k] ? 0 : 1;
  }
  return differing;
}

// The moves of rows that would bring rows of `wanted` into place from elsewhere on the
// terminal, best first.
std::vector<RowMove> RowMovesFor(const ScreenPainter::Record& record, const TextScreen& wanted) {
  std::array<int, kRows> differing{};
  for (int row = 0; row < kRows; ++row) {
    differing[row] =
        CellsDiffering(record.cells.data() + row * kColumns, wanted.cells() + row * kColumns);
  }
  std::vector<RowMove> moves;
  for (int distance = -(kRows - 1); distance <= kRows - 1; ++distance) {
    if (distance == 0) {
      continue;
    }
    int run_start = -1;
    int spared = 0;
    for (int row = 0; row <= kRows; ++row) {
      const int from = row + distance;
      const bool matches =
          row < kRows && from >= 0 && from < kRows &&
          RowShows(record.cells.data() + from * kColumns, wanted.cells() + row * kColumns);
      if (matches) {
        run_start = run_start < 0 ? row : run_start;
        spared += differing[row];
        continue;
      }
      if (run_start >= 0 && spared >= kLeastCellsSparedByMove) {
        const int run_end = row - 1;
        RowMove move;
        move.distance = distance;
        move.top = distance > 0 ? run_start : run_start + distance;
        move.bottom = distance > 0 ? run_end + distance : run_end;
        move.spared = spared;
        moves.push_back(move);
      }
      run_start = -1;
      spared = 0;
    }
  }
  std::sort(moves.begin(), moves.end(),
            [](const RowMove& a, const RowMove& b) { return a.spared > b.spared; });
  if (moves.size() > kMostRowMoves) {
    moves.resize(kMostRowMoves);
  }
  return moves;
}

// One plan for a present: the bytes so far and the terminal's state after them.
class Draft {
 public:
  Draft(const TerminalControls& controls, FilledControls& filled,
        const ScreenPainter::Record& record, int lines, int columns)
      : controls_(&controls), filled_(&filled), record_(record), lines_(lines), columns_(columns) {}

  const std::string& bytes() const { return out_; }
  const ScreenPainter::Record& record() const { return record_; }

  // Rows moved as `move` says, the pen first set to the colours the freed rows want most.
  void move_rows(const RowMove& move, const TextScreen& wanted) {
    const int count = move.distance > 0 ? move.distance : -move.distance;
    const int freed_top = move.distance > 0 ? move.bottom - count + 1 : move.top;
    prepare_erase(wanted, freed_top, freed_top + count - 1);
    const bool reaches_bottom = move.bottom == lines_ - 1;
    if (move.distance > 0) {
      delete_lines(move.top, count);
      if (!reaches_bottom) {
        insert_lines(freed_top, count);
      }
    } else {
      if (!reaches_bottom) {
        delete_lines(move.bottom - count + 1, count);
      }
      insert_lines(move.top, count);
    }
    std::array<std::int32_t, TextScreen::kCells>& cells = record_.cells;
    const std::int32_t erased = erased_cell();
    if (move.distance > 0) {
      std::copy(cells.begin() + (move.top + count) * kColumns,
                cells.begin() + (move.bottom + 1) * kColumns, cells.begin() + move.top * kColumns);
    } else {
      std::copy_backward(cells.begin() + move.top * kColumns,
                         cells.begin() + (move.bottom - count + 1) * kColumns,
                         cells.begin() + (move.bottom + 1) * kColumns);
    }
    std::fill(cells.begin() + freed_top * kColumns, cells.begin() + (freed_top + count) * kColumns,
              erased);
  }

  // Clears the screen from row `top` down in the colours its blanks want most.
  bool clear_from(int top, const TextScreen& wanted) {
    if (controls_->clear_to_screen_end.empty() || lines_ != kRows || columns_ != kColumns) {
      return false;
    }
    prepare_erase(wanted, top, kRows - 1);
    move_to(top, 0);
    out_ += controls_->clear_to_screen_end;
    std::fill(record_.cells.begin() + top * kColumns, record_.cells.end(), erased_cell());
    return true;
  }

  // Every cell that differs, row by row; then the cursor to its place. A row that is mostly
  // new may cost less erased from its first difference on and drawn afresh: both are tried.
  // A row that a cell put in and another taken out (typing in a field of fixed length) turn
  // into the wanted one is painted that way too, and kept where it costs less with the move
  // of the cursor to its place counted: the pair leaves the cursor by the typed character.
  void paint_cells(const TextScreen& wanted) {
    for (int row = 0; row < kRows; ++row) {
      const Cell* wanted_row = wanted.cells() + row * kColumns;
      std::optional<Draft> paired = with_cell_pair(row, wanted_row);
      insert_cell_in(row, wanted);
      paint_row_shortest(row, wanted_row);
      if (paired) {
        paired->paint_row_shortest(row, wanted_row);
        if (paired->bytes_with_cursor_at(wanted) < bytes_with_cursor_at(wanted)) {
          *this = std::move(*paired);
        }
      }
    }
    move_to(wanted.cursor().row - 1, wanted.cursor().column - 1);
  }

 private:
  std::int32_t* row_cells(int row) { return record_.cells.data() + row * kColumns; }
  const std::int32_t* row_cells(int row) const { return record_.cells.data() + row * kColumns; }

  // The bytes so far and the move of the cursor to `wanted`'s cursor after them.
  std::size_t bytes_with_cursor_at(const TextScreen& wanted) const {
    return out_.size() + move_bytes(wanted.cursor().row - 1, wanted.cursor().column - 1).size();
  }

  // The row's cells that differ, the shorter of two ways: as they are, or the row erased from
  // its first difference on and drawn afresh.
  void paint_row_shortest(int row, const Cell* wanted_row) {
    if (RowShows(row_cells(row), wanted_row)) {
      return;
    }
    Draft erased = *this;
    paint_row(row, wanted_row);
    if (erased.erase_row_from_difference(row, wanted_row)) {
      erased.paint_row(row, wanted_row);
      if (erased.out_.size() < out_.size()) {
        *this = std::move(erased);
      }
    }
  }

  // The row's shown cells, where every one of them is known.
  std::optional<std::array<Cell, kColumns>> known_row(int row) const {
    const std::int32_t* shown = row_cells(row);
    if (std::find(shown, shown + kColumns, kUnknown) != shown + kColumns) {
      return std::nullopt;
    }
    std::array<Cell, kColumns> cells;
    std::transform(shown, shown + kColumns, cells.begin(),
                   [](std::int32_t cell) { return static_cast<Cell>(cell); });
    return cells;
  }

  // This draft with a cell taken out of the row and another put in (cell_pair.h), where the
  // terminal can do both and the row is only that far from the wanted one; the cells that
  // still differ are left to paint.
  std::optional<Draft> with_cell_pair(int row, const Cell* wanted_row) const {
    if (controls_->insert_cell.empty() || controls_->delete_cell.empty() || columns_ != kColumns) {
      return std::nullopt;
    }
    std::optional<std::array<Cell, kColumns>> cells = known_row(row);
    if (!cells) {
      return std::nullopt;
    }
    std::optional<CellPair> pair = FindCellPair(cells->data(), wanted_row, kColumns);
    if (!pair) {
      return std::nullopt;
    }
    Draft paired = *this;
    // The cell taken out first: the blank it brings in at the row's end is the one that the
    // cell put in pushes out, so that the last column keeps what it shows.
    paired.move_to(row, pair->deleted);
    paired.out_ += controls_->delete_cell;
    paired.move_to(row, pair->inserted);
    paired.out_ += controls_->insert_cell;
    // The new blank's colours are the terminal's choice (back-colour erase or not).
    ApplyCellPair(paired.row_cells(row), kColumns, *pair, kUnknown);
    return paired;
  }

  // A cell put in where the row moved right by one (typing in the middle of a line).
  void insert_cell_in(int row, const TextScreen& wanted) {
    if (controls_->insert_cell.empty() || columns_ != kColumns) {
      return;
    }
    std::optional<std::array<Cell, kColumns>> cells = known_row(row);
    if (!cells) {
      return;
    }
    const Cell* wanted_row = wanted.cells() + row * kColumns;
    std::optional<int> column = FindCellInsert(cells->data(), wanted_row, kColumns);
    if (!column) {
      return;
    }
    std::int32_t* shown = row_cells(row);
    move_to(row, *column);
    out_ += controls_->insert_cell;
    std::copy_backward(shown + *column, shown + kColumns - 1, shown + kColumns);
    // The new blank's colours are the terminal's choice (back-colour erase or not).
    shown[*column] = kUnknown;
  }

  void paint_row(int row, const Cell* wanted) {
    std::int32_t* shown = row_cells(row);
    for (int column = 0; column < kColumns; ++column) {
      if (shown[column] == wanted[column]) {
        continue;
      }
      if (erase_row_end(row, column, wanted)) {
        return;
      }
      if (int erased = erase_blank_run(row, column, wanted); erased > 0) {
        column += erased - 1;
        continue;
      }
      reach(row, column, wanted);
      put(wanted[column]);
      shown[column] = wanted[column];
    }
  }

  // The row erased from its first difference to its end, in the colours of the blanks it wants
  // most there; false where nothing differs or the terminal cannot erase so.
  bool erase_row_from_difference(int row, const Cell* wanted) {
    if (controls_->clear_to_line_end.empty() || columns_ != kColumns) {
      return false;
    }
    std::int32_t* shown = row_cells(row);
    int first = 0;
    while (first < kColumns && shown[first] == wanted[first]) {
      ++first;
    }
    if (first == kColumns) {
      return false;
    }
    std::array<int, 256> blanks{};
    for (int column = first; column < kColumns; ++column) {
      if (CellCharacter(wanted[column]) == ' ') {
        ++blanks[CellAttribute(wanted[column])];
      }
    }
    const auto most = std::max_element(blanks.begin(), blanks.end());
    const auto attribute = static_cast<std::uint8_t>(most - blanks.begin());
    if (*most == 0 || !erasable(attribute)) {
      return false;
    }
    move_to(row, first);
    set_pen(attribute);
    out_ += controls_->clear_to_line_end;
    std::fill(shown + first, shown + kColumns, MakeCell(' ', attribute));
    return true;
  }

  // The rest of the row from `column` is one kind of blank: erased by the line-end control.
  bool erase_row_end(int row, int column, const Cell* wanted) {
    if (controls_->clear_to_line_end.empty() || columns_ != kColumns) {
      return false;
    }
    const Cell blank = wanted[column];
    if (CellCharacter(blank) != ' ' || !erasable(CellAttribute(blank))) {
      return false;
    }
    if (!std::all_of(wanted + column, wanted + kColumns, [blank](Cell c) { return c == blank; })) {
      return false;
    }
    std::int32_t* shown = row_cells(row);
    int differing = 0;
    for (int k = column; k < kColumns; ++k) {
      differing += shown[k] == blank ? 0 : 1;
    }
    if (differing < kLeastCellsForLineErase) {
      return false;
    }
    move_to(row, column);
    set_pen(CellAttribute(blank));
    out_ += controls_->clear_to_line_end;
    std::fill(shown + column, shown + kColumns, blank);
    return true;
  }

  // A run of one kind of blank from `column`, erased by the erase-cells control where that is
  // shorter than writing the cells that differ in it; the cells erased, or 0.
  int erase_blank_run(int row, int column, const Cell* wanted) {
    if (controls_->erase_cells.empty()) {
      return 0;
    }
    const Cell blank = wanted[column];
    if (CellCharacter(blank) != ' ' || !erasable(CellAttribute(blank))) {
      return 0;
    }
    std::int32_t* shown = row_cells(row);
    int length = 0;
    int differing = 0;
    while (column + length < kColumns && wanted[column + length] == blank) {
      differing += shown[column + length] == blank ? 0 : 1;
      ++length;
    }
    const std::string erase = filled_->one(controls_->erase_cells, length);
    // The cursor stays where the erase began: the next cell needs a move of its own.
    constexpr int kMoveAfter = 4;
    if (static_cast<int>(erase.size()) + kMoveAfter >= differing) {
      return 0;
    }
    move_to(row, column);
    set_pen(CellAttribute(blank));
    out_ += erase;
    std::fill(shown + column, shown + column + length, blank);
    return length;
  }

  // The cursor to (row, column): by rewriting the cells before it where they are few and in
  // the pen's colours, else by the shortest move.
  void reach(int row, int column, const Cell* wanted) {
    const ScreenPainter::Cursor& cursor = record_.cursor;
    if (cursor.known && !cursor.at_row_end && cursor.row == row && cursor.column < column &&
        record_.pen.known) {
      std::string cells;
      bool same_pen = true;
      for (int k = cursor.column; k < column && same_pen; ++k) {
        same_pen = CellAttribute(wanted[k]) == record_.pen.attribute;
        AppendUtf8(cells, GlyphOf(CellCharacter(wanted[k])));
      }
      if (same_pen && cells.size() <= move_bytes(row, column).size()) {
        out_ += cells;
        record_.cursor.column = column;
        return;
      }
    }
    move_to(row, column);
  }

  void put(Cell cell) {
    set_pen(CellAttribute(cell));
    AppendUtf8(out_, GlyphOf(CellCharacter(cell)));
    ScreenPainter::Cursor& cursor = record_.cursor;
    if (cursor.column + 1 >= columns_) {
      cursor.at_row_end = true;  // the terminal keeps it on the last column, to wrap later
    } else {
      ++cursor.column;
    }
  }

  // The colours for erasing rows `first` .. `last`: those of the blanks they want most, if
  // the terminal erases in them.
  void prepare_erase(const TextScreen& wanted, int first, int last) {
    std::array<int, 256> blanks{};
    for (int index = first * kColumns; index < (last + 1) * kColumns; ++index) {
      Cell cell = wanted.cells()[index];
      if (CellCharacter(cell) == ' ') {
        ++blanks[CellAttribute(cell)];
      }
    }
    int best = -1;
    for (int attribute = 0; attribute < 256; ++attribute) {
      if (blanks[attribute] > 0 && erasable(static_cast<std::uint8_t>(attribute)) &&
          (best < 0 || blanks[attribute] > blanks[best])) {
        best = attribute;
      }
    }
    if (best >= 0) {
      set_pen(static_cast<std::uint8_t>(best));
    }
  }

  // Whether an erase with the pen set for `attribute` leaves cells that show its blank: the
  // look has no bold, blink or reverse (an erase drops them), and the terminal erases in the
  // current background, or the background is the terminal's own.
  bool erasable(std::uint8_t attribute) const {
    TerminalStyle style = StyleOf(attribute, controls_->depth);
    return Plain(style) && (controls_->erases_in_background || style.pair == 0);
  }

  // What an erase leaves in each cell now.
  std::int32_t erased_cell() const {
    const ScreenPainter::Pen& pen = record_.pen;
    if (!pen.known || !erasable(pen.attribute)) {
      return kUnknown;
    }
    return MakeCell(' ', pen.attribute);
  }

  void delete_lines(int top, int count) {
    move_to(top, 0);
    out_ += count == 1 && !controls_->delete_line.empty()
                ? controls_->delete_line
                : filled_->one(controls_->delete_lines, count);
  }
  void insert_lines(int top, int count) {
    move_to(top, 0);
    out_ += count == 1 && !controls_->insert_line.empty()
                ? controls_->insert_line
                : filled_->one(controls_->insert_lines, count);
  }

  void move_to(int row, int column) {
    out_ += move_bytes(row, column);
    record_.cursor = {true, row, column, false};
  }

  // The shortest bytes that take the cursor along its row, or nothing when the terminal has
  // no control for it.
  std::optional<std::string> horizontal(int from, int to) const {
    if (from == to) {
      return std::string();
    }
    if (to == 0) {
      return controls_->carriage_return;
    }
    std::optional<std::string> best;
    auto consider = [&best](std::string candidate) {
      if (!best || candidate.size() < best->size()) {
        best = std::move(candidate);
      }
    };
    if (!controls_->column_address.empty()) {
      consider(filled_->one(controls_->column_address, to));
    }
    if (!controls_->cursor_right.empty()) {
      if (to > from) {
        consider(filled_->one(controls_->cursor_right, to - from));
      }
      consider(controls_->carriage_return + filled_->one(controls_->cursor_right, to));
    }
    return best;
  }

  // The shortest bytes that take the cursor to (row, column).
  std::string move_bytes(int row, int column) const {
    const ScreenPainter::Cursor& cursor = record_.cursor;
    std::string best = filled_->address(controls_->cursor_address, row, column);
    if (!cursor.known) {
      return best;
    }
    // Waiting to wrap, the cursor's column is known again only after a return.
    const bool waiting = cursor.at_row_end;
    if (!waiting && row == cursor.row && column == cursor.column) {
      return {};
    }
    const std::string back = waiting ? controls_->carriage_return : std::string();
    const int from_column = waiting ? 0 : cursor.column;
    auto consider = [&best](const std::string& lead, const std::optional<std::string>& rest) {
      if (rest && lead.size() + rest->size() < best.size()) {
        best = lead + *rest;
      }
    };
    std::optional<std::string> across = horizontal(from_column, column);
    if (row == cursor.row) {
      consider(back, across);
    }
    if (row == cursor.row + 1 && !controls_->next_line.empty()) {
      consider(controls_->next_line, horizontal(0, column));
    }
    if (!controls_->row_address.empty() && row != cursor.row) {
      consider(back + filled_->one(controls_->row_address, row), across);
    }
    return best;
  }

  // Switches the terminal to the look of `attribute`, by the least it can send.
  void set_pen(std::uint8_t attribute) {
    ScreenPainter::Pen& pen = record_.pen;
    const TerminalStyle want = StyleOf(attribute, controls_->depth);
    const TerminalStyle have = StyleOf(pen.attribute, controls_->depth);
    if (pen.known && have == want) {
      pen.attribute = attribute;
      return;
    }
    const bool colours = controls_->depth != ColourDepth::kMonochrome;
    const bool to_default = colours && want.pair == 0 && (!pen.known || have.pair != 0);
    // The terminal's own colours come back by op where op touches nothing else; some
    // descriptions give a whole reset there (xterm-color's "ESC[m"), which sgr0 is as well.
    const bool reset = !pen.known || (have.bold && !want.bold) || (have.blink && !want.blink) ||
                       (have.reverse && !want.reverse) ||
                       (to_default && !ResetsOnlyColours(controls_->default_colours));
    TerminalStyle now = reset ? TerminalStyle{} : have;
    if (reset) {
      sgr(controls_->attributes_off);
    }
    if (want.bold && !now.bold) {
      sgr(controls_->bold);
    }
    if (want.blink && !now.blink) {
      sgr(controls_->blink);
    }
    if (want.reverse && !now.reverse) {
      sgr(controls_->reverse);
    }
    if (colours) {
      if (want.pair == 0) {
        if (now.pair != 0) {
          sgr(controls_->default_colours);
        }
      } else {
        PairColours target = ColoursOfPair(controls_->depth, want.pair);
        const bool from_default = now.pair == 0;
        PairColours current =
            from_default ? PairColours{-1, -1} : ColoursOfPair(controls_->depth, now.pair);
        if (current.foreground != target.foreground) {
          sgr(filled_->one(controls_->foreground, target.foreground));
        }
        if (current.background != target.background) {
          sgr(filled_->one(controls_->background, target.background));
        }
      }
    }
    pen = {true, attribute};
  }

  // Appends an attribute control, joined to the one just before it where both are plain
  // select-graphic-rendition sequences: "ESC[34m" after "ESC[1m" makes "ESC[1;34m".
  void sgr(const std::string& control) {
    std::optional<std::string> parameters = SgrParameters(control);
    if (parameters && sgr_end_ == out_.size() && sgr_end_ > 0) {
      out_.pop_back();
      // "ESC[m" is a reset, which must stay one: "ESC[0;34m".
      out_ += out_.back() == '[' ? "0;" : ";";
      out_ += *parameters;
      out_ += 'm';
      sgr_end_ = out_.size();
      return;
    }
    out_ += control;
    // A control that ends in such a sequence (sgr0 "ESC(B ESC[m") takes the next one too.
    std::size_t last = control.rfind("\033[");
    if (last != std::string::npos && SgrParameters(control.substr(last))) {
      sgr_end_ = out_.size();
    }
  }

  const TerminalControls* controls_;
  FilledControls* filled_;
  ScreenPainter::Record record_;
  int lines_;
  int columns_;
  std::string out_;
  std::size_t sgr_end_ = 0;  // where the last joinable attribute control ends in out_
};

}  // namespace

ScreenPainter::ScreenPainter(TerminalControls controls)
    : controls_(std::move(controls)), filled_(std::make_shared<FilledControls>()) {}

ScreenPainter::Record ScreenPainter::Forgotten() {
  Record record;
  record.cells.fill(kUnknown);
  return record;
}

std::string ScreenPainter::paint(const TextScreen& wanted, int lines, int columns) {
  std::vector<Draft> drafts;
  drafts.emplace_back(controls_, *filled_, record_, lines, columns);
  drafts.back().paint_cells(wanted);
  if (drafts.back().bytes().empty()) {
    return {};
  }
  if (!controls_.delete_lines.empty() && !controls_.insert_lines.empty()) {
    for (const RowMove& move : RowMovesFor(record_, wanted)) {
      drafts.emplace_back(controls_, *filled_, record_, lines, columns);
      drafts.back().move_rows(move, wanted);
      drafts.back().paint_cells(wanted);
    }
  }
  // A screen mostly new may cost less cleared from a row down and drawn afresh: from one of
  // the first rows that differ (a page under a status row that changed a little).
  int clears = drafts.front().bytes().size() >= kLeastBytesForClear ? kMostClears : 0;
  for (int top = 0; top < kRows && clears > 0; ++top) {
    const std::int32_t* shown = record_.cells.data() + top * kColumns;
    if (RowShows(shown, wanted.cells() + top * kColumns)) {
      continue;
    }
    --clears;
    Draft cleared(controls_, *filled_, record_, lines, columns);
    if (!cleared.clear_from(top, wanted)) {
      break;
    }
    cleared.paint_cells(wanted);
    drafts.push_back(std::move(cleared));
  }
  auto shortest = std::min_element(
      drafts.begin(), drafts.end(),
      [](const Draft& a, const Draft& b) { return a.bytes().size() < b.bytes().size(); });
  record_ = shortest->record();
  return shortest->bytes();
}

std::string ScreenPainter::hand_over() {
  record_ = Forgotten();
  return controls_.attributes_off;
}

}  // namespace tovmu
