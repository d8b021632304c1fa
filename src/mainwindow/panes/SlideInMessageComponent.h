#pragma once

#include "ui/KVButton.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    A small dark panel that slides up from the bottom edge of a pane to show a titled
    text with an icon, an optional "Next" button, an optional "No more hints" switch and
    a close button. The hints slide in this way, one at a time.

    A panel owns itself: it is deleted when one of its buttons is clicked, when its
    parent is resized, when its parent is deleted, or by closeSlideInMessages(). While
    it lives it is in a process-wide list. When its parent goes away in the middle of
    an animation the panel goes with it, so nothing is left pointing at either.

    Children (names, bounds in a panel of width W and height H):
        "lblTitle" (32, 0, W - 64, 32), "pnlIcon" (4, 4, 24, 24), "lblMessage"
        (0, 33, W, H - 64), "new label" the switch caption (80, H - 24, W - 128, 24),
        "tglNoMoreMessages" (W - 41, H - 20, 32, 16), "btnMore" (2, H - 22, 64, 22),
        "btnClose" (W - 26, 4, 24, 24).

    Threads: message thread only.
*/
class SlideInMessageComponent : public juce::Component,
                                private juce::Button::Listener,
                                private juce::ComponentListener
{
public:
    SlideInMessageComponent();
    ~SlideInMessageComponent() override;

    /** Takes the icon (may be null), deleting the previous one. */
    void setIcon (std::unique_ptr<juce::Drawable> newIcon);

    /** The callbacks; an empty one hides its button (or the switch and its caption). */
    void setNextCallback (std::function<void()> callback);
    void setNoMoreHintsCallback (std::function<void (bool)> callback);

    /** The height the panel needs to show its message in full at a width. */
    int getHeightForWidth (int width) const;

    /** Starts watching the parent so that a resize or deletion of it removes the panel. */
    void watchParent();

    /** Slides the panel out below its parent's bottom edge (an image of it, through a
        proxy) and deletes it at once. */
    void dismiss();

    /** Finds a child control by its component name (tests and screenshots). */
    juce::Component* findControl (const juce::String& name);

    /** The open panels, oldest first. */
    static juce::Array<SlideInMessageComponent*> getOpenMessages();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr juce::uint32 backgroundArgb = 0xFF323232;

private:
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void stopWatchingParent();

    std::function<void()> nextCallback;
    std::function<void (bool)> noMoreHintsCallback;
    std::unique_ptr<juce::Drawable> icon;
    int slideEdge = 1;   // the bottom edge of the parent

    juce::Label lblTitle { "lblTitle", "label text" };
    juce::Component pnlIcon;
    juce::Label lblMessage { "lblMessage", "label text" };
    juce::Label lblSwitchCaption { "new label", "No more hints" };
    KVToggleSwitch tglNoMoreMessages { "tglNoMoreMessages" };
    juce::TextButton btnMore { "Next" };
    KVButton btnClose { "btnClose" };

    juce::Component::SafePointer<juce::Component> watchedParent;

    friend void showSlideInMessage (juce::Component*, const juce::String&, const juce::String&, juce::Drawable*,
                                    std::function<void()>, std::function<void (bool)>,
                                    const juce::String&, const juce::String&, bool, int);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideInMessageComponent)
};

/** Shows a new slide-in message on the parent, sliding it up from the bottom edge over
    slideInMs. The icon's ownership passes (with a null parent it is only deleted). A
    parent narrower than 250 pixels inside a SplitComponent is first widened to 250. */
void showSlideInMessage (juce::Component* parent, const juce::String& title, const juce::String& message,
                         juce::Drawable* icon, std::function<void()> next, std::function<void (bool)> noMoreHints,
                         const juce::String& nextButtonText, const juce::String& switchCaption, bool switchState,
                         int slideInMs = 1000);

/** Closes every open slide-in message (each slides out and is deleted). */
void closeSlideInMessages();
