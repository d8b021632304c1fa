/*
 * Fits windows into the usable part of their display, and handles raising, popup offsets and mouse
 * button checks. keepWindowOnScreen measures with getScreenAreaInsideFrame, computes with
 * placeBoundsInsideArea and applies the result only if it differs. The registered main window and
 * the placing flag are shared static state, so the main window must be registered before it is
 * first placed, or its frame is deducted as for other windows.
 */
#include "ui/WindowPlacement.h"
#include "ui/NativeWindowStack.h"

namespace
{
juce::Component::SafePointer<juce::Component>& registeredMainWindow()
{
    static juce::Component::SafePointer<juce::Component> window;
    return window;
}

// One flag serves all windows: while one is being placed, a nested keepWindowOnScreen call for a
// different window is dropped too.
bool placingWindow = false;
} // namespace

void setMainWindowForPlacement (juce::Component* mainWindow)
{
    registeredMainWindow() = mainWindow;
}

juce::Component* getMainWindowForPlacement()
{
    return registeredMainWindow().getComponent();
}

juce::Rectangle<int> shrinkAreaByFrame (juce::Rectangle<int> area, juce::BorderSize<int> frame)
{
    // A 1000 x 800 area at (0, 0) with borders of 30 at the top and 4 elsewhere gives 988 x 736 at
    // (4, 30).
    const int width  = area.getWidth()  - 2 * frame.getLeft() - frame.getRight();
    const int height = area.getHeight() - 2 * frame.getTop()  - frame.getBottom();

    return { area.getX() + frame.getLeft(), area.getY() + frame.getTop(),
             juce::jmax (0, width), juce::jmax (0, height) };
}

juce::Rectangle<int> getScreenAreaInsideFrame (juce::Component* window)
{
    if (window == nullptr)
        return {};

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (window->getScreenBounds());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
        return {};

    const auto area = display->userArea;
    auto* peer = window->getPeer();

    if (window == getMainWindowForPlacement() || peer == nullptr)
        return area;

    const auto frame = peer->getFrameSizeIfPresent();
    return shrinkAreaByFrame (area, frame ? *frame : juce::BorderSize<int>());
}

juce::Rectangle<int> placeBoundsInsideArea (juce::Rectangle<int> bounds, juce::Rectangle<int> area, bool keepSize)
{
    if (area.contains (bounds))
        return bounds;

    int w = juce::jmin (bounds.getWidth(), area.getWidth());
    int h = juce::jmin (bounds.getHeight(), area.getHeight());

    // Uses the clamped w, so area.getRight() - w cannot fall left of the area. In an area from 0
    // to 1000, a window 300 wide at 900 moves to 700; one 1200 wide at 50 goes to 0, and with
    // keepSize gets its 1200 back and overhangs on the right.
    const int x = bounds.getX() < area.getX() ? area.getX() : juce::jmin (bounds.getX(), area.getRight() - w);
    const int y = bounds.getY() < area.getY() ? area.getY() : juce::jmin (bounds.getY(), area.getBottom() - h);

    if (keepSize)
    {
        w = bounds.getWidth();
        h = bounds.getHeight();
    }

    return { x, y, w, h };
}

void keepWindowOnScreen (juce::Component* window, bool keepSize)
{
    if (window == nullptr || placingWindow)
        return;

    placingWindow = true;

    const auto bounds = window->getScreenBounds();
    const auto placed = placeBoundsInsideArea (bounds, getScreenAreaInsideFrame (window), keepSize);

    if (placed != bounds)
    {
        // A top-level window's bounds are screen bounds; a child's are its parent's.
        if (auto* parent = window->getParentComponent())
            window->setBounds (parent->getLocalArea (nullptr, placed));
        else
            window->setBounds (placed);
    }

    placingWindow = false;
}

bool hasToldFrame (juce::Component& window)
{
    auto* peer = window.getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    return frame && ! frame->isEmpty();
}

void withdrawIfHidden (juce::Component& window)
{
    // The peer is told directly because the component already counts as hidden, so setVisible
    // (false) on it would change nothing.
    if (! window.isVisible())
        if (auto* peer = window.getPeer())
            peer->setVisible (false);
}

void bringWindowToFront (juce::Component* window)
{
    if (window == nullptr)
        return;

    window->setVisible (true);
    window->toFront (true);

    // getPeer() on a child component returns the enclosing window's peer, so without this test
    // that window would be raised instead.
    if (window->isOnDesktop())
        if (auto* peer = window->getPeer())
            NativeWindowStack::raise (peer->getNativeHandle());
}

juce::Point<int> popupPositionAwayFromMiddle (juce::Point<int> p, juce::Rectangle<int> area)
{
    return { p.x > area.getWidth() / 2 ? p.x + 1 : p.x - 1,
             p.y > area.getHeight() / 2 ? p.y + 1 : p.y - 1 };
}

juce::Point<int> getPopupPositionForMouse (const juce::MouseEvent& e)
{
    const auto position = e.getScreenPosition();

    if (auto* main = getMainWindowForPlacement())
        return popupPositionAwayFromMiddle (position, getScreenAreaInsideFrame (main));

    return position;
}

bool isLeftButtonOnlyOrNoButton (juce::ModifierKeys modifiers)
{
    // Keyboard modifiers play no part; left and right held together give false.
    return ! (modifiers.isRightButtonDown() || modifiers.isMiddleButtonDown());
}

bool isLeftButtonOnlyOrNoButton()
{
    return isLeftButtonOnlyOrNoButton (juce::ModifierKeys::getCurrentModifiers());
}
