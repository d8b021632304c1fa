#pragma once

#include "pluginwindows/ParameterRandomizerEditorComponent.h"

/**
    The "Probabilistic Sound Designer" window of one block, opened from the presets
    menu of its plug-in window, which owns it. It opens at the mouse; its close button
    only hides it (the list stays, and keeps capturing touched parameters).

    Threads: message thread.
*/
class RandomizerWindow : public juce::DocumentWindow
{
public:
    RandomizerWindow (RackSpace* rackspace, juce::AudioProcessorGraph::Node* node);
    ~RandomizerWindow() override;

    ParameterRandomizerEditorComponent& getEditor() noexcept   { return *editor; }

    /** Hands a touched parameter to the list. */
    void captureParameter (int parameterIndex)   { editor->captureParameter (parameterIndex); }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    ParameterRandomizerEditorComponent* editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizerWindow)
};
