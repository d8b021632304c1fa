#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Keeping top-level windows inside the usable area of their screen and bringing them
    to the front, placing context menus beside the pointer, and reading which mouse
    buttons are down.

    The main window registers itself with setMainWindowForPlacement(): it is measured
    without its frame, and context menus are placed relative to the middle of its screen.

    Threads: message thread.
*/

/** Registers the main window (null when it goes). Only a weak reference is kept. */
void setMainWindowForPlacement (juce::Component* mainWindow);

/** The registered main window, or null. */
juce::Component* getMainWindowForPlacement();

/** The user area of the display that holds the window. For the main window, or a window
    without a native peer, that area itself; otherwise the area moved in by the frame's
    top and left borders and shrunk by twice the top border plus the bottom one (height)
    and twice the left border plus the right one (width). The double count is how
    windows have always been measured here, and the saved window placements of existing
    gigs depend on it. */
juce::Rectangle<int> getScreenAreaInsideFrame (juce::Component* window);

/** The frame rule of getScreenAreaInsideFrame on a given user area; neither side of the
    result goes below 0. */
juce::Rectangle<int> shrinkAreaByFrame (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

/** Moves (and, unless keepSize, shrinks) the window so that it lies inside
    getScreenAreaInsideFrame. Re-entrant calls from the window's own move handler are
    ignored. A null window is ignored. */
void keepWindowOnScreen (juce::Component* window, bool keepSize);

/** True once the window manager has told the desktop window's frame (a title bar or
    border of some size). A window is placed before it shows, when no frame is known
    yet; a manager that frames it where it asked to be puts the window itself lower by
    the title bar's height, so a window placed at the screen's bottom must be kept on
    the screen again once this is true. False where no manager frames windows. */
bool hasToldFrame (juce::Component& window);

/** Takes a desktop window that is not visible off the screen again. Changing a window's
    title bar or resizability re-creates it on the desktop and brings it to the front,
    and on X11 that puts it on the screen even while it is meant to be hidden (the
    script log and the MIDI monitor used to appear at every start). Call this after such
    changes in a constructor. */
void withdrawIfHidden (juce::Component& window);

/** The bounds keepWindowOnScreen gives a window with these screen bounds in this area:
    unchanged when inside; otherwise no larger than the area (unless keepSize) and moved
    in from the edges it crosses. */
juce::Rectangle<int> placeBoundsInsideArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area, bool keepSize);

/** The event's screen position moved one pixel away from the middle of the main
    window's area in each direction (the position itself without a main window). */
juce::Point<int> getPopupPositionForMouse (const juce::MouseEvent& e);

/** The popup rule on a given screen position and area. */
juce::Point<int> popupPositionAwayFromMiddle (juce::Point<int> screenPosition, juce::Rectangle<int> area);

/** Shows the top-level window in front of the program's other windows and gives it the
    focus: JUCE's request to the window manager, and the window raised on the X server
    itself, so that a window shown later is never left under one made before it where
    no window manager answers. A null window is ignored. */
void bringWindowToFront (juce::Component* window);

/** True when no mouse button is down or only the left one is. */
bool isLeftButtonOnlyOrNoButton();

/** The same rule on given modifier keys. */
bool isLeftButtonOnlyOrNoButton (juce::ModifierKeys modifiers);
