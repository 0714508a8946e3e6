#include "app/context_help.h"

#include <memory>

#include "toolkit/help/help_file.h"
#include "toolkit/help/help_window.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "codepage/codepage.h"

namespace velmo {

void ShowContextHelp(tk::Program& program, store::FileSystem& files,
                     const std::string& help_dir, uint16_t context) {
  store::Result<std::string> bytes = store::ReadWholeFile(files, help_dir + kHelpFileName);
  // A file that cannot be read fails as an empty one does.
  tk::HelpFile file = tk::HelpFile::FromBytes(bytes.ok() ? *bytes : std::string());
  if (!file.ok()) {
    tk::MessageBox(program, tk::Cp850FromUtf8("Fehler beim Öffnen der Hilfe-Datei"),
                   tk::message_box::Error | tk::message_box::OKButton);
    return;
  }
  // Run on the application, not the desktop: help asked for from an open
  // menu shows in front of the menu's boxes.
  auto window = std::make_unique<tk::HelpWindow>(std::move(file), context);
  if (window->valid(tk::cm::Valid)) program.execView(window.get());
}

}  // namespace velmo
