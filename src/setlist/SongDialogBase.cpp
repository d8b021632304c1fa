/*
 * Ends the enclosing dialog window's modal state with the result; without such a window nothing
 * happens.
 */
#include "setlist/SongDialogBase.h"

void SongDialogBase::finish (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}
