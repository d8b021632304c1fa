#pragma once

#include "ui/KVTextEditor.h"

/**
    A text field in a multi-field query dialog (single line; the dialog switches it to
    several lines for a multi-line entry), 224 x 24 like its editor.

    Threads: message thread.
*/
class KVDialogTextEditField : public juce::Component
{
public:
    KVDialogTextEditField();
    ~KVDialogTextEditField() override;

    KVTextEditor editor { "new text editor" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVDialogTextEditField)
};
