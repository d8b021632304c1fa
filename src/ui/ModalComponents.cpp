/*
 * Finds the call-out boxes among the active modal components and asks them to close later, from
 * the message loop.
 */
#include "ui/ModalComponents.h"

bool dismissOpenCallOutBoxes()
{
    bool found = false;
    forEachActiveModalComponent ([&] (juce::Component& c)
                                 {
                                     if (auto* box = dynamic_cast<juce::CallOutBox*> (&c))
                                     {
                                         found = true;
                                         juce::Component::SafePointer<juce::CallOutBox> safe (box);
                                         // Dismissing is put off until the walk over the modal
                                         // components is over. The box may be deleted by then, so
                                         // the safe pointer is checked before use.
                                         juce::MessageManager::callAsync ([safe]
                                                                          {
                                                                              if (auto* b = safe.getComponent())
                                                                                  b->dismiss();
                                                                          });
                                     }
                                 });
    return found;
}
