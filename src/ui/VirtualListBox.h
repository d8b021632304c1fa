#pragma once

#include "ui/StringVLBGUI.h"

/**
    A component that shows one list implementation (a StringVLBGUI) and owns it. While
    the list holds no rows it shows the placeholder text "Waiting for messages...".

    Threads: message thread.
*/
class VirtualListBox : public juce::Component
{
public:
    explicit VirtualListBox (std::unique_ptr<StringVLBGUI> list);
    ~VirtualListBox() override;

    StringVLBGUI& getList() noexcept                    { return *list; }
    juce::ListBox& getListBox() noexcept                { return listBox; }

    /** The outline around the list. */
    void setOutlineThickness (int thickness)            { listBox.setOutlineThickness (thickness); }

    void resized() override                             { listBox.setBounds (getLocalBounds()); }

    /** The placeholder text shown while the list is empty. */
    static const char* const placeholderText;

private:
    class Box : public juce::ListBox
    {
    public:
        explicit Box (StringVLBGUI& model) : juce::ListBox ("list", &model), list (model) {}
        void paintOverChildren (juce::Graphics&) override;

    private:
        StringVLBGUI& list;
    };

    std::unique_ptr<StringVLBGUI> list;
    Box listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualListBox)
};
