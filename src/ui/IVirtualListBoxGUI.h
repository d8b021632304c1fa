#pragma once

#include "ui/IFontProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    What the owners of a line list program against: the functions through which the
    list reports clicks, double clicks, Return and keyboard selection changes, the faint
    text shown while it is empty, auto-scroll, clearing and reading back.

    Threads: the function members are called on the message thread; see each
    implementation for the rest.
*/
class IVirtualListBoxGUI : public IFontProperties
{
public:
    std::function<void (int row, const juce::MouseEvent&)> onRowClicked;
    std::function<void (int row, const juce::MouseEvent&)> onRowDoubleClicked;
    std::function<void (int row)> onReturnKey;              ///< the selected row, -1 for none
    std::function<void (int row)> onSelectionMovedByKey;    ///< Up or Down moved the selection here

    juce::String emptyText { "Waiting for messages..." };   ///< faint text while the list is empty
    std::atomic<bool> repaintOnNextLine { true };           ///< the next appended line repaints the whole list
    std::atomic<bool> autoScroll { true };                  ///< scroll to newly appended lines

    /** Stores the empty text (no repaint). */
    virtual void setEmptyText (const juce::String& text)    { emptyText = text; }
    virtual void setAutoScroll (bool shouldScroll)          { autoScroll = shouldScroll; }
    virtual bool getAutoScroll()                            { return autoScroll.load(); }

    /** Removes every line. */
    virtual void clear() = 0;

    /** Every line joined with "\n" (no trailing line feed). */
    virtual juce::String getAllText() = 0;

    ~IVirtualListBoxGUI() override = default;
};
