/*
 * Builds the texts of the About box and the memory box in CP850 and shows each in an information
 * box with one OK button. AboutText joins six lines, each led by kCentre. MemoryInfo reads the
 * free memory twice: the first reading goes into the sentence, the second decides the closing
 * remark.
 */
#include "app/info_boxes.h"

#include "toolkit/widgets/message_box.h"
#include "codepage/codepage.h"

namespace velmo {
namespace {

constexpr uint64_t kPlentyOfMemory = 2097152;
constexpr char kCentre = '\x03';

}  // namespace


std::string AboutText() {
  const char* lines[] = {"VELMO -- Elektronisches Tagebuch",
                         "",
                         "Ein persönliches Tagebuch für das Textterminal",
                         "Jeder Tag hat Platz für seine Geschichte",
                         "",
                         ("Version " VELMO_VERSION)};
  std::string text;
  for (const char* line : lines) {
    // Lines are joined by '\r', with none before the first line.
    if (!text.empty()) text += '\r';
    text += kCentre;
    text += tk::Cp850FromUtf8(line);
  }
  return text;
}

void AboutBox(tk::Program& program) {
  tk::MessageBoxRect(program, tk::Rect(15, 6, 66, 19), AboutText(),
                     tk::message_box::Information | tk::message_box::OKButton);
}

std::string MemoryInfoText(uint64_t free, int open_windows, uint64_t free_again) {
  std::string text = "Es sind noch " + std::to_string(free) + " Bytes frei und ";
  // Zero or a negative count reads "keine".
  text += open_windows >= 1 ? std::to_string(open_windows) : std::string("keine");
  text += tk::Cp850FromUtf8(" Fenster geöffnet.");
  // kPlentyOfMemory is 2 MiB (2 × 1024 × 1024); a second reading of 3000000 adds the remark, while
  // exactly 2097152 does not.
  if (free_again > kPlentyOfMemory) text += " Unter OS/2 ist halt immer genug Platz da...";
  return text;
}

void MemoryInfo(tk::Program& program, int open_windows, const FreeMemorySource& free_memory) {
  uint64_t free = free_memory();
  uint64_t free_again = free_memory();
  tk::MessageBox(program, MemoryInfoText(free, open_windows, free_again),
                 tk::message_box::Information | tk::message_box::OKButton);
}

}  // namespace velmo
