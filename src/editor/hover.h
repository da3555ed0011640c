// The second line: the thing at the pointer, the place in a stack or among the
// things found, and notices that hold while nothing under them changes.
#pragma once

#include <string>

#include "editor/editor_run.h"
#include "mapview/thing_at_point.h"

bool SteppingStack(const EditorRun& run);
bool FoundAtPointer(const EditorRun& run);
// The thing at the pointer that the hover label names, with its record: the
// one find went to while the pointer stays where it was put, the one Tab
// stepped to, else the lowest-numbered.
StackHit ThingAtPointer(EditorRun& run);
std::string LabelOfThing(const std::string& name, const Thing& thing);
void UpdateHover(EditorRun& run);
// Taken with the thing under the pointer as it is now, after the change the notice tells of.
void ShowNotice(EditorRun& run, const std::string& text);
