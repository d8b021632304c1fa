#pragma once

#include "internalplugins/audiofileplayer/AudioFilePlayerLookAndFeel.h"

/**
    A lane's output chooser: a button showing the lane's output ("Output 1 & 2") that
    opens a menu of the thirteen assignments; the choice goes to the lane's output
    parameter inside a change gesture.

    Threads: message thread.
*/
class OutputComponent : public juce::Component,
                        private juce::Button::Listener
{
public:
    explicit OutputComponent (int lane);
    ~OutputComponent() override;

    /** Shows an output (the editor's refresh). */
    void setOutput (int output);
    int getOutput() const noexcept          { return output; }
    juce::String getText() const            { return label.getText(); }

    /** What choosing a menu item does: item id 1 + output. */
    void outputChosen (int itemId);

    /** The menu the button opens. */
    juce::PopupMenu makeMenu();

    void resized() override;

    juce::ImageButton button;

private:
    void buttonClicked (juce::Button*) override;

    const int lane;
    int output = 1;
    AudioFilePlayerLookAndFeel look;
    juce::Label label;
};
