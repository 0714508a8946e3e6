// The view: a rectangle of the screen that draws itself and handles events.
// Every visible thing of the toolkit is a view; groups hold views, and the
// program is the group at the root.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/core/commands.h"
#include "toolkit/core/data_record.h"
#include "toolkit/core/draw_buffer.h"
#include "toolkit/core/event.h"
#include "toolkit/core/geometry.h"
#include "toolkit/core/palette.h"

namespace tk {

class Group;
class Program;

namespace state {
inline constexpr uint16_t Visible = 0x0001;
inline constexpr uint16_t CursorVisible = 0x0002;
inline constexpr uint16_t CursorBlock = 0x0004;  // overwrite mode: block cursor
inline constexpr uint16_t Shadow = 0x0008;
inline constexpr uint16_t Active = 0x0010;       // belongs to the active window
inline constexpr uint16_t Selected = 0x0020;     // the current view of its owner
inline constexpr uint16_t Focused = 0x0040;      // selected, and so are all owners
inline constexpr uint16_t Dragging = 0x0080;
inline constexpr uint16_t Disabled = 0x0100;
inline constexpr uint16_t Modal = 0x0200;
}  // namespace state

namespace option {
inline constexpr uint16_t Selectable = 0x0001;
inline constexpr uint16_t TopSelect = 0x0002;    // selecting it brings it to the front
inline constexpr uint16_t FirstClick = 0x0004;   // the click that selects it also acts
inline constexpr uint16_t Framed = 0x0008;
inline constexpr uint16_t PreProcess = 0x0010;   // sees focused events before the current view
inline constexpr uint16_t PostProcess = 0x0020;  // sees them after it
inline constexpr uint16_t CentreX = 0x0100;
inline constexpr uint16_t CentreY = 0x0200;
inline constexpr uint16_t Centred = CentreX | CentreY;
inline constexpr uint16_t Validate = 0x0400;     // valid(cmReleasedFocus) before the focus leaves
}  // namespace option

// How a view follows when its owner changes size: which of its edges move
// with the owner's right (X) and bottom (Y) edges.
namespace grow {
inline constexpr uint8_t LoX = 0x01;
inline constexpr uint8_t LoY = 0x02;
inline constexpr uint8_t HiX = 0x04;
inline constexpr uint8_t HiY = 0x08;
inline constexpr uint8_t All = 0x0F;
}  // namespace grow

// What a drag may change.
namespace drag {
inline constexpr uint8_t Move = 0x01;
inline constexpr uint8_t Grow = 0x02;
}  // namespace drag

// Help context of a view that sets none.
inline constexpr uint16_t kNoHelpContext = 0;

class View {
 public:
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // --- geometry -------------------------------------------------------------
  Point origin() const { return origin_; }
  Point size() const { return size_; }
  // In the owner's coordinates.
  Rect bounds() const { return Rect(origin_, origin_ + size_); }
  // In the view's own coordinates: (0, 0) to size.
  Rect extent() const { return Rect(Point{}, size_); }
  // Moves and sizes the view and redraws what changed.
  void locate(Rect bounds);
  void growTo(int width, int height);
  // Sets the bounds without redrawing (used while laying out).
  virtual void changeBounds(const Rect& bounds);
  // The smallest and largest size a drag may give the view.
  virtual void sizeLimits(Point& minimum, Point& maximum) const;
  Point makeGlobal(Point local) const;
  Point makeLocal(Point global) const;
  bool containsMouse(const Event& event) const;

  // --- owner, state, options ------------------------------------------------
  Group* owner() const { return owner_; }
  // The program at the root of the owner chain, or nullptr when the view is
  // not (yet) inserted into one.
  Program* program() const;
  uint16_t state() const { return state_; }
  bool getState(uint16_t flags) const { return (state_ & flags) == flags; }
  virtual void setState(uint16_t flags, bool enable);
  uint16_t options() const { return options_; }
  void setOptions(uint16_t options) { options_ = options; }
  void addOptions(uint16_t options) { options_ |= options; }
  void removeOptions(uint16_t options) { options_ &= static_cast<uint16_t>(~options); }
  uint8_t growMode() const { return grow_mode_; }
  void setGrowMode(uint8_t mode) { grow_mode_ = mode; }
  uint8_t dragMode() const { return drag_mode_; }
  void setDragMode(uint8_t mode) { drag_mode_ = mode; }
  void show();
  bool visible() const { return getState(state::Visible); }
  // True when the view is visible, every owner is, and the root is a program:
  // only then does drawing reach the screen.
  bool exposed() const;
  // Makes this view the current one of its owner (and the owner of its
  // owner, and so on).
  void select();
  // Brings the view in front of its siblings.
  void makeFirst();
  bool focused() const { return getState(state::Focused); }

  // --- help ------------------------------------------------------------------
  uint16_t helpContext() const { return help_context_; }
  void setHelpContext(uint16_t context) { help_context_ = context; }
  // The help context that applies while this view has the focus.
  virtual uint16_t currentHelpContext() const;

  // --- cursor ----------------------------------------------------------------
  Point cursor() const { return cursor_; }
  void setCursor(int x, int y);
  void showCursor() { setState(state::CursorVisible, true); }
  void hideCursor() { setState(state::CursorVisible, false); }
  void blockCursor() { setState(state::CursorBlock, true); }
  void normalCursor() { setState(state::CursorBlock, false); }

  // --- drawing ---------------------------------------------------------------
  virtual void draw();
  // Draws the view now (when exposed) and shows it on the terminal at once.
  void drawView();
  virtual const Palette& palette() const;
  // Maps a colour index through this view's palette and its owners' to an
  // attribute byte.
  uint8_t mapColour(int index) const;
  // Writing in the view's own coordinates; clipped to the view, its owners
  // and the views in front of it.
  void writeCells(int x, int y, const Cell* cells, int count);
  void writeBuffer(int x, int y, int width, int height, const DrawBuffer& buffer);
  void writeText(int x, int y, std::string_view text, int colour, GlyphSet set = GlyphSet::Cp850);

  // --- events ----------------------------------------------------------------
  virtual void handleEvent(Event& event);
  void clearEvent(Event& event) {
    event.what = ev::Nothing;
    event.handledBy = this;
  }
  void getEvent(Event& event);
  void putEvent(const Event& event);
  // Tracks the mouse while a button is held: waits for the next event of the
  // classes in `mask`; false once the button was released.
  bool mouseEvent(Event& event, EventClass mask);
  // Moves (and sizes) the view with the mouse or, when started from the
  // keyboard, with the arrow keys.
  void dragView(Event& event, uint8_t mode, const Rect& limits, Point min_size, Point max_size);

  // --- modal execution ---------------------------------------------------------
  // Runs the view's own event loop (groups) until endModal; returns the
  // ending command. A plain view has no loop and answers cancel.
  virtual Command execute();
  // Ends the innermost modal view (this or an owner) with `command`.
  virtual void endModal(Command command);

  // --- validity, data ------------------------------------------------------------
  // Whether the view agrees to `command` (OK, close, quit...) ending it; a
  // view that refuses tells the user why. cm::Valid asks whether the view
  // was built correctly.
  virtual bool valid(Command command);
  // Data transfer: a control reads (loadData) or writes (storeData) its
  // fields at `position` of the record and advances it by dataSize().
  virtual size_t dataSize() const { return 0; }
  virtual void loadData(const DataRecord& record, size_t& position);
  virtual void storeData(DataRecord& record, size_t& position) const;
  void setData(const DataRecord& record);
  void getData(DataRecord& record) const;

  // --- commands ------------------------------------------------------------------
  // Through the program this view belongs to; see view.cpp for a view that
  // belongs to none yet.
  bool commandEnabled(Command command) const;
  void enableCommand(Command command);
  void disableCommand(Command command);

  // Called by the owner on insertion and removal.
  virtual void awaken() {}

 protected:
  friend class Group;
  Group* owner_ = nullptr;
  Point origin_;
  Point size_;
  Point cursor_;
  uint16_t state_ = state::Visible;
  uint16_t options_ = 0;
  uint8_t drag_mode_ = drag::Move;
  uint8_t grow_mode_ = 0;
  uint16_t help_context_ = kNoHelpContext;

 private:
  // Whether the cell (x, y) of this view shows on the screen: inside every
  // owner and not covered by a view in front; `shadowed` tells whether a
  // shadow of a view in front falls on it.
  bool cellVisible(int x, int y, bool& shadowed) const;
};

// Sends an event directly to one view; returns the view that consumed it,
// or nullptr.
View* Message(View* receiver, EventClass what, Command command, void* info = nullptr,
              intptr_t value = 0);

}  // namespace tk
