#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The application-wide undo history, created on first use. Message thread. */
juce::UndoManager* getApplicationUndoManager();

/** Clears the undo history when it exists. Message thread. */
void clearApplicationUndoHistory();

/** Deletes the undo history (at shut-down). Message thread. */
void deleteApplicationUndoManager();
