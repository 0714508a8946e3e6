// A push button with a shadow. Space or Enter presses it while it has the
// focus, and so do a click, Alt plus its hot key, and the plain hot key
// while the focused control does not take letters. A pressed button sends
// its command (or broadcasts it to its owner when so built). The default
// button answers Enter anywhere in the dialog; a focused button takes that
// role while it has the focus.
#pragma once

#include <string>

#include "toolkit/core/view.h"

namespace tk {

namespace button_flag {
inline constexpr uint8_t Normal = 0x00;
inline constexpr uint8_t Default = 0x01;
inline constexpr uint8_t LeftAligned = 0x02;
inline constexpr uint8_t Broadcast = 0x04;
inline constexpr uint8_t NoFocus = 0x08;  // never takes the focus (calculator keys)
}  // namespace button_flag

class Button : public View {
 public:
  Button(const Rect& bounds, std::string title, Command command, uint8_t flags = button_flag::Normal);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  Command command() const { return command_; }
  uint8_t flags() const { return flags_; }
  void setGlyphs(GlyphSet glyphs) { glyphs_ = glyphs; }
  // True while Enter (cm::Default) would press this button.
  bool isDefault() const { return default_role_; }

  // Sends the command (or broadcasts it).
  virtual void press();

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  const Palette& palette() const override;
  void awaken() override;

 private:
  void drawState(bool down);
  void takeDefaultRole(bool take);
  std::string title_;
  Command command_;
  uint8_t flags_;
  GlyphSet glyphs_ = GlyphSet::Cp850;
  bool default_role_;
};

}  // namespace tk
