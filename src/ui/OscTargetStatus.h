#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows targetName in the label without notification. An empty name or a defined target
    (UIToolkitServices::oscTargetExists): the look-and-feel's label text colour and the
    tooltip "" or "Current OSC target name"; an undefined target: red text and the
    tooltip "This target is not defined". Message thread. */
void showOscTargetStatusInLabel (const juce::String& targetName, juce::Label* label);
