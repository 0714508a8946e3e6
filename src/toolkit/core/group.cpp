/*
 * Keeps a group's subviews ordered back to front and routes focus, drawing, events, validation,
 * data records and modal runs through that list. Focused events go to pre-process views, then the
 * current view, then post-process views. Mouse events go to the frontmost visible view under the
 * point, and broadcasts go to every subview until one clears them. setCurrent moves the Selected
 * and Focused state from one subview to another. execView marks a view modal and runs its execute
 * loop, which reads events until endModal sets end_state_ and valid accepts it.
 */
#include "toolkit/core/group.h"

#include <algorithm>

#include "toolkit/core/program.h"

namespace tk {

Group::Group(const Rect& bounds) : View(bounds) {}

Group::~Group() {
  // Front to back, so that no view outlives one it might refer to behind it.
  while (!subviews_.empty()) {
    View* view = subviews_.back();
    subviews_.pop_back();
    view->owner_ = nullptr;
    delete view;
  }
}

View* Group::insert(View* view) { return insertBefore(view, nullptr); }

View* Group::insertBefore(View* view, View* target) {
  if (!view) return nullptr;
  // Centring uses the sizes at insertion time: a 20-wide view in an 80-wide group gets x = (80 -
  // 20) / 2 = 30.
  if (view->options_ & option::CentreX) view->origin_.x = (size_.x - view->size_.x) / 2;
  if (view->options_ & option::CentreY) view->origin_.y = (size_.y - view->size_.y) / 2;
  view->owner_ = this;
  // With a null target, find returns end(), so the view goes last, which is the front.
  auto position = std::find(subviews_.begin(), subviews_.end(), target);
  subviews_.insert(position, view);
  // A view inserted into an active group is made active too, matching its siblings.
  if (state_ & state::Active) view->setState(state::Active, true);
  view->awaken();
  bool selectable = (view->options_ & option::Selectable) && view->visible() &&
                    !view->getState(state::Disabled);
  // A window takes the focus when it opens; in a dialog the first control
  // inserted keeps it.
  if (selectable && (current_ == nullptr || (view->options_ & option::TopSelect))) {
    setCurrent(view);
  }
  if (view->visible()) {
    // The whole group is redrawn: a shadow may fall on views behind.
    if (view->getState(state::Shadow)) {
      drawView();
    } else {
      view->drawView();
    }
  }
  return view;
}

void Group::remove(View* view) {
  auto position = std::find(subviews_.begin(), subviews_.end(), view);
  if (position == subviews_.end()) return;
  if (current_ == view) {
    // setCurrent(nullptr) takes Selected and Focused from the leaving view before it is erased, so
    // it does not keep them once removed.
    setCurrent(nullptr);
    subviews_.erase(position);
    // The focus goes to the frontmost selectable view left.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
      View* candidate = *it;
      if ((candidate->options_ & option::Selectable) && candidate->visible() &&
          !candidate->getState(state::Disabled)) {
        setCurrent(candidate);
        break;
      }
    }
  } else {
    subviews_.erase(position);
  }
  bool was_visible = view->visible();
  if (view->getState(state::Active)) view->setState(state::Active, false);
  view->owner_ = nullptr;
  // The whole group is redrawn so that what lay behind the removed view is painted over its area.
  if (was_visible) drawView();
}

void Group::destroy(View* view) {
  Program* root = program();
  remove(view);
  if (root) {
    // Deleting through the program defers it until the current event is done; without a program
    // the view is deleted at once.
    root->deleteLater(view);
  } else {
    delete view;
  }
}

void Group::setCurrent(View* view) {
  if (current_ == view) return;
  View* old = current_;
  if (old) {
    if (old->getState(state::Focused)) old->setState(state::Focused, false);
    old->setState(state::Selected, false);
  }
  current_ = view;
  if (view) {
    view->setState(state::Selected, true);
    // The new current view only becomes Focused when the group itself is focused; otherwise it is
    // just Selected.
    if (state_ & state::Focused) view->setState(state::Focused, true);
  }
}

void Group::selectNext(bool backwards) {
  std::vector<View*> candidates;
  for (View* view : subviews_) {
    if ((view->options_ & option::Selectable) && view->visible() &&
        !view->getState(state::Disabled)) {
      candidates.push_back(view);
    }
  }
  if (candidates.empty()) return;
  auto position = std::find(candidates.begin(), candidates.end(), current_);
  size_t index;
  // With three candidates, going backwards from index 0 gives (0 + 3 - 1) % 3 = 2, the last one,
  // and going forwards from 2 gives 0. If no candidate is current, forwards starts at the first
  // and backwards at the last.
  if (position == candidates.end()) {
    index = backwards ? candidates.size() - 1 : 0;
  } else {
    size_t here = static_cast<size_t>(position - candidates.begin());
    index = backwards ? (here + candidates.size() - 1) % candidates.size()
                      : (here + 1) % candidates.size();
  }
  candidates[index]->select();
}

void Group::forEach(const std::function<void(View*)>& action) const {
  // The loop runs over a copy, so an action that inserts or removes views does not upset it.
  std::vector<View*> copy = subviews_;
  for (View* view : copy) action(view);
}

void Group::bringToFront(View* view) {
  auto position = std::find(subviews_.begin(), subviews_.end(), view);
  // A view that is not a subview, or is already frontmost, causes no change and no redraw.
  if (position == subviews_.end() || position + 1 == subviews_.end()) return;
  subviews_.erase(position);
  subviews_.push_back(view);
  if (view->visible()) drawView();
}

void Group::draw() {
  // List order is back to front, so views in front paint over those behind.
  for (View* view : subviews_) {
    if (view->visible()) view->draw();
  }
}

void Group::deliver(View* view, Event& event) {
  if (!view || view->getState(state::Disabled)) return;
  // A press on an unselected selectable view first selects it. Unless the view has FirstClick, the
  // press is then consumed, so that click only moves the focus.
  if (event.what == ev::MouseDown && (view->options_ & option::Selectable) &&
      !view->getState(state::Selected)) {
    view->select();
    if (!(view->options_ & option::FirstClick)) {
      clearEvent(event);
      return;
    }
  }
  view->handleEvent(event);
}

void Group::handleEvent(Event& event) {
  if (event.what == ev::Nothing) return;
  if (event.isFocused()) {
    // A copy: handlers may insert and remove views while the event travels.
    std::vector<View*> views = subviews_;
    phase_ = Phase::PreProcess;
    for (View* view : views) {
      // The current view is skipped here and in the post-process pass, so it sees the event only
      // once, in the focused phase.
      if (view != current_ && (view->options_ & option::PreProcess) && view->visible()) {
        deliver(view, event);
        if (event.what == ev::Nothing) break;
      }
    }
    phase_ = Phase::Focused;
    if (event.what != ev::Nothing && current_) deliver(current_, event);
    phase_ = Phase::PostProcess;
    for (View* view : views) {
      if (event.what == ev::Nothing) break;
      if (view != current_ && (view->options_ & option::PostProcess) && view->visible()) {
        deliver(view, event);
      }
    }
    // The phase is reset afterwards, so phase() reports Focused whenever no focused event is
    // travelling.
    phase_ = Phase::Focused;
  } else if (event.isMouse()) {
    Point local = makeLocal(event.mouse.where);
    // Searching from the back of the list finds the frontmost view under the mouse first. A point
    // under no view leaves the event uncleared.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
      View* view = *it;
      if (view->visible() && view->bounds().contains(local)) {
        deliver(view, event);
        break;
      }
    }
  } else if (event.isBroadcast()) {
    std::vector<View*> views = subviews_;
    // Disabled views hear broadcasts too: that is how they learn to wake up.
    for (View* view : views) {
      view->handleEvent(event);
      if (event.what == ev::Nothing) break;
    }
  }
}

void Group::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if (flags & state::Active) {
    for (View* view : subviews_) view->setState(state::Active, enable);
  }
  if ((flags & state::Focused) && current_) current_->setState(state::Focused, enable);
}

void Group::changeBounds(const Rect& bounds) {
  // delta is the change in size. Going from 80x25 to 100x30 gives (20, 5): a view with HiX and HiY
  // grows by 20 and 5, while one with LoX and HiX moves right by 20.
  Point delta = (bounds.b - bounds.a) - size_;
  View::changeBounds(bounds);
  if (delta == Point{0, 0}) return;
  for (View* view : subviews_) {
    uint8_t mode = view->growMode();
    if (mode == 0) continue;
    Rect r = view->bounds();
    if (mode & grow::LoX) r.a.x += delta.x;
    if (mode & grow::HiX) r.b.x += delta.x;
    if (mode & grow::LoY) r.a.y += delta.y;
    if (mode & grow::HiY) r.b.y += delta.y;
    view->changeBounds(r);
  }
}

void Group::awaken() {
  for (View* view : subviews_) view->awaken();
}

bool Group::valid(Command command) {
  std::vector<View*> views = subviews_;
  // Views are asked front to back, and the first refusal stops the check.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if (!(*it)->valid(command)) return false;
  }
  return true;
}

uint16_t Group::currentHelpContext() const {
  if (current_) {
    // The deepest current view that has a context wins; if it has none, this group's own context
    // is used.
    uint16_t context = current_->currentHelpContext();
    if (context != kNoHelpContext) return context;
  }
  return help_context_;
}

size_t Group::dataSize() const {
  size_t total = 0;
  for (View* view : subviews_) total += view->dataSize();
  return total;
}

// position advances through the subviews in list order, so the record's layout follows insertion
// order, the same order dataSize sums.
void Group::loadData(const DataRecord& record, size_t& position) {
  for (View* view : subviews_) view->loadData(record, position);
}

void Group::storeData(DataRecord& record, size_t& position) const {
  for (View* view : subviews_) view->storeData(record, position);
}

Command Group::execView(View* view) {
  if (!view) return cm::Cancel;
  Program* root = program();
  View* saved_current = current_;
  // A view that is already a subview is neither inserted nor removed again.
  bool inserted_here = view->owner_ != this;
  if (inserted_here) insert(view);
  view->setState(state::Modal, true);
  if (root) root->pushModal(view);
  setCurrent(view);
  Command result = view->execute();
  if (root) root->popModal();
  view->setState(state::Modal, false);
  if (inserted_here) remove(view);
  // The previous current view gets the focus back only if the modal run left it in the group.
  if (saved_current && saved_current != view &&
      std::find(subviews_.begin(), subviews_.end(), saved_current) != subviews_.end()) {
    setCurrent(saved_current);
  }
  return result;
}

Command Group::execute() {
  // When valid refuses the ending command, the outer loop resets end_state_ and runs again; for
  // example, a dialog whose controls refuse OK keeps running.
  do {
    end_state_ = 0;
    do {
      Event event;
      getEvent(event);
      handleEvent(event);
      // Any event that no view cleared is passed to eventError.
      if (event.what != ev::Nothing) eventError(event);
    } while (end_state_ == 0);
  } while (!valid(end_state_));
  return end_state_;
}

void Group::endModal(Command command) {
  // Only a modal group records the command here; otherwise View::endModal handles it.
  if (state_ & state::Modal) {
    end_state_ = command;
  } else {
    View::endModal(command);
  }
}

}  // namespace tk
