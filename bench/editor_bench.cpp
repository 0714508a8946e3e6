// The editor's cost per keystroke on a nearly full entry buffer (8191 bytes
// of 100-character lines), with the redraw of a 69 x 14 editor into an
// in-memory terminal included, as in the entry window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "toolkit/editor/editor.h"
#include "toolkit/core/program.h"
#include "toolkit/core/scroll_bar.h"
#include "support/memory_terminal.h"
#include "toolkit/core/window.h"

namespace {

constexpr size_t kCapacity = 8191;

// 98 letters and CR LF per line, up to one byte short of the capacity, so
// that a typed character still fits.
std::string FullText() {
  std::string text;
  while (text.size() + 100 <= kCapacity) {
    for (int i = 0; i < 98; ++i) text.push_back(static_cast<char>('a' + (text.size() + i) % 26));
    text += "\r\n";
  }
  text.append(kCapacity - 1 - text.size(), 'z');
  return text;
}

struct Scene {
  Scene() : program(terminal) {
    program.setUp();
    auto* window = new tk::Window(tk::Rect(4, 1, 76, 20), "Montag, 7.3.1994", 1);
    auto* bar = new tk::ScrollBar(tk::Rect(70, 4, 71, 18));
    window->insert(bar);
    editor = new tk::Editor(tk::Rect(1, 4, 70, 18), nullptr, bar, kCapacity);
    window->insert(editor);
    program.insertWindow(window);
    std::string text = FullText();
    editor->setText(text.data(), text.size());
  }
  void press(tk::KeyCode code) {
    tk::Event event = tk::Event::KeyPress(code);
    program.handleEvent(event);
  }

  tk::MemoryTerminal terminal{80, 25};
  tk::Program program;
  tk::Editor* editor;
};

// A character typed at the end of the text, then taken back with
// Backspace: two keystrokes per round, each with its redraw.
void BM_TypeAtEndOfFullBuffer(benchmark::State& state) {
  Scene scene;
  scene.press(tk::key::CtrlEnd);
  bool type = true;
  for (auto _ : state) {
    scene.press(type ? tk::KeyCodeOfCharacter('x') : tk::key::Backspace);
    type = !type;
  }
  if (scene.editor->length() < kCapacity - 1) state.SkipWithError("typing was refused");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAtEndOfFullBuffer);

// The same at the start of the text: every line start behind the edit
// changes, so the line table is rebuilt over the whole text.
void BM_TypeAtStartOfFullBuffer(benchmark::State& state) {
  Scene scene;
  scene.press(tk::key::CtrlHome);
  bool type = true;
  for (auto _ : state) {
    scene.press(type ? tk::KeyCodeOfCharacter('x') : tk::key::Backspace);
    type = !type;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAtStartOfFullBuffer);

// PgDn to the end, then PgUp to the start, and again.
void BM_PageThroughFullBuffer(benchmark::State& state) {
  Scene scene;
  bool down = true;
  for (auto _ : state) {
    scene.press(down ? tk::key::PgDn : tk::key::PgUp);
    size_t line = scene.editor->model().cursorLine();
    if (down && line + 1 == scene.editor->model().lineCount()) down = false;
    if (!down && line == 0) down = true;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageThroughFullBuffer);

// The text model alone, without drawing: what the redraw adds shows by
// comparison.
void BM_ModelTypeAtEnd(benchmark::State& state) {
  tk::EditorText text(kCapacity);
  text.setViewSize(69, 14);
  std::string full = FullText();
  text.setText(full);
  text.move(tk::EditorText::Move::TextEnd, false);
  bool type = true;
  for (auto _ : state) {
    text.handleKey(type ? tk::KeyCodeOfCharacter('x') : tk::key::Backspace, 0);
    benchmark::DoNotOptimize(text.cursorLine());
    type = !type;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelTypeAtEnd);

}  // namespace

BENCHMARK_MAIN();
