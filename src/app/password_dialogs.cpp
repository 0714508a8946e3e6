#include "app/password_dialogs.h"

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"
#include "store/sealing.h"

namespace velmo {

void PasswordInputLine::draw() {
  // The text is swapped for as many stars just for the drawing and put back
  // at once; the length stays, so cursor, selection and scrolling are drawn
  // where they belong. setText() would select all and redraw, hence the
  // direct swap of the (non-const) text the line owns.
  std::string& shown = const_cast<std::string&>(text());
  std::string real = shown;
  shown.assign(real.size(), '*');
  NextFieldInputLine::draw();
  shown = std::move(real);
}

std::unique_ptr<tk::Dialog> PasswordPromptDialog(bool sealed) {
  auto dialog = std::make_unique<tk::Dialog>(tk::Rect(2, 6, 77, 16),
                                             tk::Cp850FromUtf8("Passwort-Eingabe"));
  dialog->addOptions(tk::option::Centred);
  auto* field = new PasswordInputLine(tk::Rect(13, 5, 73, 6),
                                      sealed ? kSealedPasswordFieldLength : kPasswordFieldLength);
  dialog->insert(field);
  dialog->insert(new tk::Label(tk::Rect(2, 5, 12, 6), "Passwort=", field));
  dialog->insert(new tk::StaticText(
      tk::Rect(3, 2, 73, 4),
      tk::Cp850FromUtf8("Zum Zugriff auf das Tagebuch ist die  Eingabe des richtigen Passwortes"
                        "\rerforderlich.")));
  dialog->insert(new tk::Button(tk::Rect(29, 7, 45, 9), "~O~k", tk::cm::OK));
  field->select();
  return dialog;
}

void WipeTypedText(tk::DataRecord& record, size_t index) {
  if (index >= record.size()) return;
  if (auto* text = std::get_if<std::string>(&record.field(index))) store::WipeString(*text);
}

}  // namespace velmo
