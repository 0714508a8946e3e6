/*
 * Tests the password prompt through a scripted terminal: keys are queued first, then executeDialog
 * runs the dialog against them, fills the record and leaves the recorded screens for inspection.
 */
#include "app/password_dialogs.h"

#include <gtest/gtest.h>

#include "app_test_support.h"

namespace velmo {
namespace {

using namespace testing;

using PasswordPromptTest = AppOnScreenTest;

TEST_F(PasswordPromptTest, ShowsStarsAndHandsOnTheRealText) {
  terminal.typeText("Tür");
  terminal.pushKey(tk::key::Enter);  // to "Ok"
  terminal.pushKey(tk::key::Enter);  // presses it
  // The record holds one empty text field, which the dialog fills on OK.
  tk::DataRecord typed{std::string()};
  EXPECT_EQ(app->executeDialog(PasswordPromptDialog(), &typed), tk::cm::OK);
  EXPECT_EQ(typed.text(0), Cp("Tür"));

  const Screen* prompt = terminal.FirstShowing("Passwort-Eingabe");
  ASSERT_NE(prompt, nullptr);
  // The dialog (75 by 10) centred on the desktop: columns 2..76, screen
  // rows 7..16.
  EXPECT_NE(prompt->rows[9].find("Zum Zugriff auf das Tagebuch ist die  Eingabe des richtigen "
                                  "Passwortes"),
            std::string::npos)
      << prompt->text();
  EXPECT_NE(prompt->rows[10].find("erforderlich."), std::string::npos) << prompt->text();
  // The screen after the last character was typed shows three stars.
  const Screen* typed_screen = nullptr;
  // One star per character: "Tür" has three, so row 12 should show three stars.
  for (const Screen& screen : terminal.screens) {
    if (screen.rows[12].find("Passwort=  ***  ") != std::string::npos) typed_screen = &screen;
  }
  ASSERT_NE(typed_screen, nullptr) << terminal.screens.back().text();
  // The typed text must appear on no recorded screen, not even briefly.
  for (const Screen& screen : terminal.screens) {
    EXPECT_EQ(screen.text().find("Tür"), std::string::npos) << screen.text();
  }
}

TEST_F(PasswordPromptTest, EscLeavesTheTextEmpty) {
  terminal.typeText("abc");
  terminal.pushKey(tk::key::Esc);
  tk::DataRecord typed{std::string()};
  // Esc cancels, and the text typed before it is discarded.
  EXPECT_EQ(app->executeDialog(PasswordPromptDialog(), &typed), tk::cm::Cancel);
  EXPECT_EQ(typed.text(0), "");
}

}  // namespace
}  // namespace velmo
