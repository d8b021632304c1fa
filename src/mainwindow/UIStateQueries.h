#pragma once

#include "ui/ModalComponents.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Questions about what the performer sees now, asked by commands that behave
    differently depending on the view on screen or hold back while a dialog is open.
    The main window's services for lower layers (the script views, the system actions
    block, OSC) answer with these.

    Threads: message thread, except dismissModalComponents (any thread).
*/

/** True when the main window exists, the setlist view is hidden and the right pane
    shows the wiring view (tab 1). */
bool isWiringViewShowing();

/** True when the main window exists, the setlist view is hidden and the right pane
    shows the panel view (tab 0). */
bool isPanelViewShowing();

/** True when the main window and its main panel exist and the setlist view is visible. */
bool isSetlistViewShowing();

/** True when a modal component other than a label's editor or a call-out box runs. */
bool isBlockingModalComponentActive();

/** Ends the modal state (result 0) and hides every modal component except labels being
    edited; the components close after this returns. */
void dismissModalComponents();

/** True when the oldest modal dialog window holds the options dialog. */
bool isOptionsDialogShowing();
