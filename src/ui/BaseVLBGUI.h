#pragma once

#include "ui/IVirtualListBoxGUI.h"

/**
    The line list on a JUCE list box that is its own model, with a font and a lock for
    the rows of its subclasses. Rows are as high as the font (whole pixels, at least 1).
    While there are no rows it shows emptyText faintly in the middle.

    Keys: Up and Down (without Shift, Ctrl or Alt) move the selection and call
    onSelectionMovedByKey; Return calls onReturnKey with the selected row (-1 for none).
    Every key is consumed, so none reaches the list box's own handling or the parents.

    Threads: message thread.
*/
class BaseVLBGUI : public IVirtualListBoxGUI,
                   public juce::ListBox,
                   public juce::ListBoxModel
{
public:
    BaseVLBGUI();
    ~BaseVLBGUI() override;

    juce::Font getFont() const override;
    void setFont (const juce::Font& newFont) override;
    void resetToDefaultFont() override;

    void clear() override {}
    juce::String getAllText() override      { return {}; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override               { return 0; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

protected:
    juce::Font font { 14.0f };
    mutable juce::CriticalSection lock;     ///< guards the rows of subclasses

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseVLBGUI)
};
