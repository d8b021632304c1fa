#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Walking the modal components that run now, and closing the call-out boxes among
    them (a selection that changes under an open call-out box closes the box).

    Threads: message thread.
*/

/** Calls fn (juce::Component&) for every active modal component, the most recently
    entered first. */
template <typename Fn>
void forEachActiveModalComponent (Fn&& fn)
{
    auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;

    // Index 0 is the most recently entered.
    const int count = manager->getNumModalComponents();
    for (int i = 0; i < count; ++i)
        if (auto* c = manager->getModalComponent (i))
            fn (*c);
}

/** Dismisses every modal call-out box (after this returns); true when there was one. */
bool dismissOpenCallOutBoxes();
