#pragma once

#include "mididevice/JackAwareAudioDeviceManager.h"
#include "options/AudioDeviceSettingsPanel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The "Audio" page of the options window: the device type, and through the device
    panel below it the devices, channels, sample rate and buffer size; "Apply Settings"
    hands the result to the live system; "Save Audio Configuration..." and "Load Audio
    Configuration..." keep set-ups in files.

    The page edits a device manager of its own, never the live one. The first time the
    page is shown it takes the live device down (the current, background and global
    rackspaces are deactivated and the live device is closed) and opens its own
    manager from the live state; built but never shown, it touches nothing, so opening
    the options window on another page leaves the show playing. When it goes (the
    options window closes) without "Apply Settings", the live device is restarted as
    it was and the rackspaces are activated again.

    No audio callback is registered on the page's manager, so a device it opens plays
    silence.

    Threads: message thread.
*/
class OptionsAudio : public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::ChangeListener,
                     public juce::Button::Listener
{
public:
    /** The live device is the engine's device manager. */
    explicit OptionsAudio (EngineContext& context);
    ~OptionsAudio() override;

    /** Shows "Apply Settings" when the pending set-up has an active output channel. */
    void markChanged();

    /** Gives the pending set-up to the page's manager when it differs from its current
        one; a refusal is reported in a warning box. */
    void applyPendingSetup();

    void updateAllControls();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    /** Takes the live device down and opens the page's own manager; once, the first
        time the page is shown. */
    void takeOverDevice();
    bool hasTakenOverDevice() const noexcept   { return tookOver; }

    /** "Apply Settings": false (with the warning) when no open device has outputs. */
    bool applySettings();

    juce::AudioDeviceManager& getPageDeviceManager() noexcept           { return pageDeviceManager; }
    juce::AudioDeviceManager::AudioDeviceSetup& getPendingSetup() noexcept { return pendingSetup; }
    AudioDeviceSettingsPanel* getDevicePanel() const noexcept           { return devicePanel.get(); }
    juce::Button& getApplyButton() noexcept                             { return applyButton; }
    juce::Button& getSaveButton() noexcept                              { return saveButton; }
    juce::Button& getLoadButton() noexcept                              { return loadButton; }
    juce::ComboBox* getTypeList() const noexcept                        { return typeList.get(); }

    static constexpr int itemHeight = 24;

    /** The title of every warning box of the page. */
    static constexpr const char* applyErrorTitle = "Error trying to apply settings!";

private:
    EngineContext& context;
    juce::AudioDeviceManager& live;
    JackAwareAudioDeviceManager pageDeviceManager;
    juce::AudioDeviceManager::AudioDeviceSetup pendingSetup;
    std::unique_ptr<juce::ComboBox> typeList;
    std::unique_ptr<juce::Label> typeLabel, heading;
    std::unique_ptr<AudioDeviceSettingsPanel> devicePanel;
    juce::String panelType;
    std::unique_ptr<juce::XmlElement> startState;
    juce::TextButton applyButton { "Apply Settings" };
    juce::TextButton saveButton { "Save Audio Configuration..." }, loadButton { "Load Audio Configuration..." };
    bool tookOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsAudio)
};
