#pragma once

#include "ui/IVirtualListBoxGUI.h"

/**
    A plain component that owns one line-list implementation (a BaseVLBGUI or subclass)
    and shows its list box, named "guiImplementation", over its whole area on a black
    background.

    Threads: message thread.
*/
class VirtualListBox : public juce::Component
{
public:
    /** Takes ownership of the implementation and sizes itself to 600 x 400. */
    explicit VirtualListBox (IVirtualListBoxGUI* implementation);
    ~VirtualListBox() override;

    IVirtualListBoxGUI& getImplementation() noexcept    { return *implementation; }

    /** The implementation's list box. */
    juce::ListBox& getListBox() noexcept                { return *listBox; }

    /** The outline around the list. */
    void setOutlineThickness (int thickness)            { listBox->setOutlineThickness (thickness); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<IVirtualListBoxGUI> implementation;
    juce::ListBox* listBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualListBox)
};
