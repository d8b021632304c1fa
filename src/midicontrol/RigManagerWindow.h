#pragma once

#include "midicontrol/RigManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiControlHost;
class RigManagerComponent;

/**
    The "Rig Manager" window: where the performer defines aliases, creates and selects
    rigs, learns controls and assigns hardware. It edits a private copy of the
    application's rig setup; "Apply" and "Save" hand the copy to the application,
    "Close" may discard it. At most one window exists.

    Incoming MIDI reaches it from the MIDI input threads through handleIncomingMidi,
    which only copies the message into a fixed queue while the window is visible; the
    content takes the queue on the message thread, so nothing the MIDI thread does can
    reach a row that a rebuild deletes.

    Threads: message thread, except handleIncomingMidi.
*/
class RigManagerWindow : public juce::DocumentWindow
{
public:
    /** A window that edits a copy of the host's rig setup and hands it back to it. */
    explicit RigManagerWindow (MidiControlHost& host);
    ~RigManagerWindow() override;

    /** Opens the window (making it when there is none), shows it and brings it to the
        front. Nothing happens while the host has no rig setup. */
    static void show (MidiControlHost& host);

    /** The window, or null. */
    static RigManagerWindow* getInstance() noexcept;

    /** The learn hook: any thread. Copies the message for the content while the window
        is visible; no lock, no allocation. */
    static void handleIncomingMidi (const juce::String& deviceName, const juce::MidiMessage& message);

    /** Hands the queued messages to the content (message thread). */
    static void takeQueuedMidi (RigManagerComponent& content);

    RigManager& getEditedSetup() noexcept   { return edited; }
    RigManagerComponent* getContent() const noexcept;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;

private:
    RigManager edited;

    void storeWindowState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerWindow)
};

/** When the Rig Manager window exists and is visible, rebuilds its content. */
void refreshRigManagerWindow();

/** Deletes the Rig Manager window when it exists (its edit is discarded). */
void closeRigManagerWindow();
