/*
 * Posts the focus grab to the message queue, holding the field through a SafePointer that turns
 * null when the field is deleted.
 */
#include "ui/DeferredFocus.h"

void DeferredFocus::grabWhenShowing (juce::Component& field)
{
    juce::Component::SafePointer<juce::Component> target (&field);
    juce::MessageManager::callAsync ([target]
    {
        if (target != nullptr && target->isShowing())
            target->grabKeyboardFocus();
    });
}
