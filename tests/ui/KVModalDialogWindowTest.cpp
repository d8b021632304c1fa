// The toolkit's modal dialog window on the (Xvfb) screen: the control a dialog names
// takes the keys, and a window brought to the front is above the windows made before it.
#include "ui/KVModalDialogWindow.h"
#include "ui/WindowPlacement.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
/** The window's place in the X server's stacking of the root's children (0 at the
    bottom), or -1 (below, where the X headers can be included). */
int stackingIndexOf (juce::Component& window);

/** A dialog whose first stop in the focus order is a button, with a text field. */
struct ButtonThenField : public juce::Component
{
    ButtonThenField()
    {
        button.setExplicitFocusOrder (1);
        button.setWantsKeyboardFocus (true);
        addAndMakeVisible (button);
        addAndMakeVisible (field);
        setSize (300, 120);
    }

    void resized() override
    {
        button.setBounds (10, 10, 100, 24);
        field.setBounds (10, 50, 200, 24);
    }

    juce::TextButton button { "Insert" };
    juce::TextEditor field;
};

/** Runs the dialog with the field named (or not) and reports who holds the focus once
    it shows, and again after the window itself was given the focus, as the window
    system's focus event does when there is no control to hand it back to. */
std::pair<juce::String, juce::String> focusHolders (bool nameTheField)
{
    ButtonThenField content;
    std::pair<juce::String, juce::String> holders;

    auto holder = [&content]
    {
        return content.field.hasKeyboardFocus (false) ? juce::String ("field")
             : content.button.hasKeyboardFocus (false) ? juce::String ("button")
             : juce::String ("window");
    };

    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        kvtest::pumpUntil ([&] { return content.field.hasKeyboardFocus (false); }, 2000);
        holders.first = holder();

        modal.grabKeyboardFocus();
        kvtest::pump (30);
        holders.second = holder();

        modal.exitModalState (0);
        return true;
    });

    KVModalDialogWindow::runModally (content, "Focus", nullptr, 0, false, nameTheField ? &content.field : nullptr);
    return holders;
}
} // namespace

TEST (KVModalDialogWindow, TheNamedControlTakesTheFocusTheWindowIsGiven)
{
    const auto named = focusHolders (true);
    EXPECT_EQ (named.first, "field");
    EXPECT_EQ (named.second, "field") << "the focus handed back to the window goes on to the field";

    const auto unnamed = focusHolders (false);
    EXPECT_EQ (unnamed.second, "window") << "without a named control the window keeps the focus it is given";
}

TEST (KVModalDialogWindow, AWindowBroughtToFrontIsAboveTheWindowsMadeBeforeIt)
{
    juce::DocumentWindow earlier ("Made first", juce::Colours::darkgrey, juce::DocumentWindow::closeButton);
    juce::DocumentWindow later ("Made second", juce::Colours::grey, juce::DocumentWindow::closeButton);

    for (auto* w : { &earlier, &later })
    {
        w->setUsingNativeTitleBar (true);
        w->setBounds (100, 100, 300, 200);
        w->setVisible (true);
    }

    kvtest::pump (50);
    const int before = stackingIndexOf (earlier), other = stackingIndexOf (later);

    if (before < 0 || other < 0)
        GTEST_SKIP() << "a window manager holds the windows in frames of its own";

    ASSERT_LT (before, other);

    bringWindowToFront (&earlier);
    kvtest::pump (50);
    EXPECT_GT (stackingIndexOf (earlier), stackingIndexOf (later));

    bringWindowToFront (nullptr);   // ignored
}

// X11 headers define True, False and None: they come last.
#include <X11/Xlib.h>

namespace
{
int stackingIndexOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    Display* display = XOpenDisplay (nullptr);

    if (peer == nullptr || display == nullptr)
    {
        if (display != nullptr)
            XCloseDisplay (display);
        return -1;
    }

    const auto handle = (::Window) (std::uintptr_t) peer->getNativeHandle();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int index = -1;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == handle)
                index = (int) i;

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return index;
}
} // namespace
