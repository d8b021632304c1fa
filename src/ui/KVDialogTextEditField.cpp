#include "ui/KVDialogTextEditField.h"

KVDialogTextEditField::KVDialogTextEditField()
{
    addAndMakeVisible (editor);
    editor.setMultiLine (false, false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setText ({}, false);
    editor.setBounds (0, 0, 224, 24);
    setSize (224, 24);   // as wide as its editor, so the editor's right edge shows
}

KVDialogTextEditField::~KVDialogTextEditField() = default;
