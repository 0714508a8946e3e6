// A group: a view made of subviews. The subviews keep their insertion order,
// which is the Tab order and the drawing order: the view inserted last (or
// brought to the front) is in front and drawn last. A group owns its
// subviews and deletes them when it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/core/view.h"

namespace tk {

enum class Phase : uint8_t { Focused, PreProcess, PostProcess };

class Group : public View {
 public:
  explicit Group(const Rect& bounds);
  ~Group() override;

  // Inserts a view in front of all others, selecting it when it is
  // selectable; the group takes ownership. A view with a centring option is
  // centred in the group. Returns the view.
  View* insert(View* view);
  template <typename T>
  T* insert(std::unique_ptr<T> view) {
    T* raw = view.release();
    insert(static_cast<View*>(raw));
    return raw;
  }
  // Inserts `view` directly behind `target` (in front when target is null).
  View* insertBefore(View* view, View* target);
  // Takes a view out; the caller owns it afterwards.
  void remove(View* view);
  // Takes a view out and deletes it once the current event is done.
  void destroy(View* view);

  const std::vector<View*>& subviews() const { return subviews_; }
  View* current() const { return current_; }
  // Makes `view` the current view (nullptr: none).
  void setCurrent(View* view);
  // Moves the focus to the next (or previous) selectable view in Tab order.
  void selectNext(bool backwards);
  View* frontmost() const { return subviews_.empty() ? nullptr : subviews_.back(); }
  void forEach(const std::function<void(View*)>& action) const;
  // Moves `view` in front of its siblings.
  void bringToFront(View* view);
  Phase phase() const { return phase_; }

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  void changeBounds(const Rect& bounds) override;
  bool valid(Command command) override;
  // Passed on to every subview: a group built apart (a dialog) joins a
  // program only now, and its views may look at the program's state.
  void awaken() override;
  uint16_t currentHelpContext() const override;
  size_t dataSize() const override;
  void loadData(const DataRecord& record, size_t& position) override;
  void storeData(DataRecord& record, size_t& position) const override;

  // Runs `view` modally in this group: inserts it, runs its loop, takes it
  // out again; returns the ending command. The caller keeps ownership.
  Command execView(View* view);
  Command execute() override;
  void endModal(Command command) override;
  // The command that ended the last modal run (0 while running).
  Command endState() const { return end_state_; }

  // Lets a subclass reject an event that nobody handled.
  virtual void eventError(Event& event) { (void)event; }

 protected:
  // Delivers an event to one subview (honouring disabled views and the
  // focus-on-click rule for mouse presses).
  void deliver(View* view, Event& event);
  std::vector<View*> subviews_;
  View* current_ = nullptr;
  Phase phase_ = Phase::Focused;
  Command end_state_ = 0;
};

}  // namespace tk
