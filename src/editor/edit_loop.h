// The editing loop: each pass reads the pointer, the buttons, one key and the
// wheel, and the completed edit is written between passes.
#pragma once

#include "editor/editor_run.h"
#include "editor/labels.h"

[[noreturn]] void EditLoop(EditorRun& run);
[[noreturn]] void QuitEditor(EditorRun& run);
