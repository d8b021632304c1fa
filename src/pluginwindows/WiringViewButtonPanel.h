#pragma once

#include "ui/KVButton.h"

#include <array>
#include <memory>

/**
    The strip of four zoom buttons the wiring view's Alt overview carries: "Auto Fit",
    "Auto Zoom", zoom out (minus) and zoom in (plus). Each button triggers its main
    window command through the application's command manager, whose description and
    key presses then become its tooltip; the strip itself acts on nothing.

    Threads: message thread.
*/
class WiringViewButtonPanel : public juce::Component,
                              private juce::Button::Listener
{
public:
    /** The main window's commands the buttons trigger (the main window's command table
        takes its identifiers for them from here). */
    enum CommandID : int
    {
        zoomInCommand       = 0x30062,
        zoomOutCommand      = 0x30063,
        zoomToSeeAllCommand = 0x30064,
        fitBlocksCommand    = 0x30065
    };

    static constexpr int stripWidth = 220;
    static constexpr int stripHeight = 36;

    /** Binds the buttons to their commands in the manager; unbound without one. */
    explicit WiringViewButtonPanel (juce::ApplicationCommandManager* commands);
    ~WiringViewButtonPanel() override;

    /** The buttons from left to right: "btnFitBlocks", "btnZoomToSeeAll", "btnZoomOut",
        "btnZoomIn". */
    KVButton& getButton (int index) noexcept   { return *buttons[(size_t) index]; }

    void paint (juce::Graphics&) override;

private:
    std::array<std::unique_ptr<KVButton>, 4> buttons;

    void buttonClicked (juce::Button*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WiringViewButtonPanel)
};
