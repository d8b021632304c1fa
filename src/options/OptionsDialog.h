#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EngineContext;

/**
    The options window: twelve option pages in a tabbed component whose tab bar is
    hidden, and a scrolling strip of twelve icon buttons across the top that selects
    the page.

    Page indexes (also the tab indexes): 0 General, 1 Display, 2 Audio, 3 Global MIDI
    Mappings, 4 Setlist Control, 5 Gig Recording, 6 MIDI Ports, 7 OSC, 8 Scripting,
    9 Extensions, 10 Locations, 11 Tap Tempo. The Audio page is added sixth and then
    moved to index 2.

    Every page is built when the window is built and destroyed when it is destroyed;
    each page reads its options when built and stores them at once or when destroyed.
    The destructor is the closing sequence: the Audio page goes first, then the audio
    device state is stored ("audioDeviceState"), then the other pages go, then
    "MSG_RACK_SPACE_SWITCHED" (and "MSG_SHOW_GLOBAL_RACK_SPACE" while the global
    rackspace is shown) goes out on the Globals bus and the main window refreshes its
    menus.

    Threads: message thread.
*/
class OptionsDialog : public juce::Component,
                      public juce::Button::Listener
{
public:
    /** Called at each step of the closing sequence with its name ("audio page",
        "audioDeviceState", "pages", "MSG_RACK_SPACE_SWITCHED", ...). */
    using ClosingStepObserver = std::function<void (const juce::String& step)>;

    explicit OptionsDialog (EngineContext& context, ClosingStepObserver closingStepObserver = {});
    ~OptionsDialog() override;

    /** Shows the page of that index and turns its button on; an index outside 0..11
        changes nothing but still takes the keyboard focus away from every control. */
    void showPage (int pageIndex);

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numPages = 12;
    static constexpr int audioPageIndex = 2;
    static constexpr int openHeight = 675;

    /** The tab names, by page index. */
    static const juce::StringArray& getTabNames();

    /** The page button of an index (null outside 0..11). */
    juce::DrawableButton* getPageButton (int pageIndex) const;
    /** The page of an index (null outside 0..11). */
    juce::Component* getPage (int pageIndex) const;
    juce::TabbedComponent& getTabs() const noexcept   { return *tabs; }
    juce::Viewport& getViewport() const noexcept      { return *viewport; }

private:
    ClosingStepObserver closingStepObserver;
    juce::OwnedArray<juce::DrawableButton> buttons;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::Component> strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDialog)
};

/** Opens the options window modally on a page, centred around the component, and
    returns when it has been closed and destroyed. Does nothing while another blocking
    modal component runs or while the window is already open. */
void showOptionsDialog (EngineContext& context, juce::Component* componentToCentreAround, int pageIndex,
                        OptionsDialog::ClosingStepObserver closingStepObserver = {});

/** True while showOptionsDialog runs. */
bool isOptionsWindowOpen() noexcept;
