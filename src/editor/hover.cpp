#include "editor/hover.h"

#include "catalogue/catalogue.h"
#include "editor/check_steps.h"
#include "editor/labels.h"
#include "editor/selection.h"
#include "platform/crt.h"
#include "wad/level_things.h"

bool SteppingStack(const EditorRun& run) {
  const StackState& stack = run.session.stack;
  const PassState& pass = run.session.pass;
  return stack.position > 0 && pass.pointerX == stack.x && pass.pointerY == stack.y;
}

bool FoundAtPointer(const EditorRun& run) {
  const FindState& find = run.session.find;
  const PassState& pass = run.session.pass;
  return find.shown && pass.pointerX == find.x && pass.pointerY == find.y;
}

StackHit ThingAtPointer(EditorRun& run) {
  EditSession& session = run.session;
  const PassState& pass = session.pass;
  if (FoundAtPointer(run)) {
    const Thing* found = ThingNumbered(ReadLevelThings(run.level), session.find.foundThing);
    if (found != nullptr && StandsAt(run.view, *found, pass.pointerX, pass.pointerY)) {
      const bool fixed = found->number < 1;
      return StackHit{fixed ? -1 : found->number, session.find.position, session.find.count, *found, fixed};
    }
  }
  session.find.shown = false;
  if (SteppingStack(run)) {
    const StackHit hit = FindStackAt(run.level, run.view, pass.pointerX, pass.pointerY, session.stack.position);
    if (hit.thing != -1) return hit;
  }
  session.stack.position = 0;
  const ThingHit hit = FindThingAt(run.level, run.view, pass.pointerX, pass.pointerY);
  return StackHit{hit.thing, 1, 1, hit.record, hit.fixed};
}

std::string LabelOfThing(const std::string& name, const Thing& thing) {
  return ThingLabel(name, thing.angle, thing.flags);
}

namespace {
// A change of name pauses before the new label shows; a change of properties only does not.
void ChangeHoverLabel(EditorRun& run, const std::string& name, const std::string& text) {
  HoverState& hover = run.session.hover;
  if (text == hover.label) return;
  const bool newName = name != hover.name;
  EraseLabel(run, kHoverLabelRow, hover.label);
  hover.label = text;
  hover.name = name;
  if (newName) Delay(100);
  ShowLabel(run, kHoverLabelRow, hover.label);
}

// A notice holds while the pointer stays and the thing under it, and its record, are as they were.
bool NoticeHolds(const EditorRun& run, const StackHit& hit) {
  const HoverState& hover = run.session.hover;
  const PassState& pass = run.session.pass;
  if (pass.pointerX != hover.noticeX || pass.pointerY != hover.noticeY) return false;
  if (hit.thing != hover.noticeThing) return false;
  return (hit.thing == -1 && !hit.fixed) || hit.record == hover.noticeRecord;
}
}  // namespace

void UpdateHover(EditorRun& run) {
  HoverState& hover = run.session.hover;
  const StackHit hit = ThingAtPointer(run);
  RefreshCheck(run);  // an edit made while the check's problems are stepped through
  if (hover.noticeShown) {
    if (NoticeHolds(run, hit)) return;
    hover.noticeShown = false;
    run.session.offeredLevel = 0;  // the offer went with its notice
  }
  hover.thing = hit.thing;
  hover.fixed = hit.fixed;
  if (hit.thing == -1 && !hit.fixed) {
    const std::string selected = SelectionLabel(run);
    const std::string text = selected.empty() ? "nothing" : selected;
    ChangeHoverLabel(run, text, text);
    return;
  }
  hover.record = hit.record;
  std::string name = CatalogueNameOfType(run.catalogue, hit.record.type);
  // While Tab steps through a stack, or after find, the name carries the
  // place in the stack or among the things found.
  const bool stepping = SteppingStack(run);
  if (stepping) run.session.stack.position = hit.position;
  if (stepping || FoundAtPointer(run)) {
    name.append(" ").append(std::to_string(hit.position)).append("/").append(std::to_string(hit.count));
    if (!stepping) name += ProblemWordsOf(run, hit.thing);
  }
  // A reserved record is named, but stays as the file holds it.
  ChangeHoverLabel(run, name, LabelOfThing(name, hit.record) + (hit.fixed ? " fixed" : ""));
}

void ShowNotice(EditorRun& run, const std::string& text) {
  HoverState& hover = run.session.hover;
  ReplaceLabel(run, kHoverLabelRow, hover.label, text);
  hover.name = text;
  const StackHit hit = ThingAtPointer(run);
  hover.noticeShown = true;
  hover.thing = -1;  // the line names no thing: keys act on nothing while it holds
  hover.noticeX = run.session.pass.pointerX;
  hover.noticeY = run.session.pass.pointerY;
  hover.noticeThing = hit.thing;
  hover.noticeRecord = hit.thing == -1 && !hit.fixed ? Thing{} : hit.record;
}
