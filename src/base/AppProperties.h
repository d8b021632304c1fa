#pragma once

#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

class OptionEffects;
struct GlobalActionMidiAssignment;

/**
    The options store: the one application-wide object through which the system
    reaches the options file of the running instance.

    It offers one typed getter per option (with the default of the OptionKeys
    catalogue and the range rules of that option) and, where the system changes an option, a setter
    that applies the option's checks, writes the value, saves the file at once and
    tells the option's further effects to the running services (OptionEffects, which
    Globals hands the store while it exists). A value that is unchanged is not written, so it
    neither marks the file nor causes a save. Code without an accessor of its own reads
    and writes getPropertiesFile() directly with the keys of OptionKeys, which the
    file saves 3000 ms after the last change.

    The store also keeps the customisation file's data (read once when the store is
    built, from "options.kvsbo" beside the executable), the cached copy of
    "restrictMoveToVariations" and the default bit strings of the recording options.

    getAppProperties() returns the process's store, attached to the application's
    options file. Tests build stores of their own over a file of their choice.

    Threads: getters run on any thread (every read takes the options file's re-entrant
    lock); setters and saves run on the calling thread, in practice the message thread.
*/
class AppProperties
{
public:
    /** Builds a store over the given options file (null: a detached in-memory set of
        options that is never saved) and reads "options.kvsbo" from the given folder. */
    AppProperties (KVOptionsFile* optionsFile, const juce::File& customisationFolder);
    ~AppProperties();

    /** The process's store when getAppProperties() has built it, else null. */
    static AppProperties* getInstanceIfCreated() noexcept;

    //==============================================================================
    // The customisation file (read only, once)

    bool customisationLoaded = false;          ///< the file was found and accepted
    std::unique_ptr<juce::Image> customLogo;   ///< its logo, null when none
    juce::String customDisplayName;            ///< its display name
    bool allowAutoUpdate = true;               ///< switch "kvsbou"
    bool allowStartupScan = true;              ///< switch "kvsboaus"
    bool allowPluginManagement = true;         ///< switch "kvsbomps"
    bool hidePluginManager = false;            ///< switch "kvsbopmh"

    /** Reads a customisation file (root KVSBO, compared ignoring case). A missing file,
        a folder, unreadable XML or another root leave the fields as they are. */
    void readCustomisationFile (const juce::File& file);

    /** "options.kvsbo" in the folder. */
    static juce::File getCustomisationFile (const juce::File& folder);

    //==============================================================================
    // The options file

    /** The options file (never null: a detached in-memory set when there is none). */
    KVOptionsFile* getPropertiesFile() const noexcept   { return properties.load(); }

    /** Makes the store use another options file (the application's, or a re-opened one
        after an import). Null detaches the store. */
    void setPropertiesFile (KVOptionsFile* newFile);

    /** Detaches the store when it uses this file (the file is about to be closed). */
    void detachFrom (KVOptionsFile* closingFile);

    /** Saves the options file when it has unsaved changes; false when that save failed
        (the failure is logged by the file). */
    bool saveSettingsIfNeeded();

    /** Removes every key made of the prefix followed by decimal digits, gaps included. */
    void removeNumberedKeys (const juce::String& prefix);

    //==============================================================================
    // Start-up and general
    bool getAutoLoadLastGIG() const;
    bool getOpenTemplateDialog() const;
    bool getScanPluginsOnStart() const;           ///< false with a customisation file unless it allows the scan
    bool getAutoUpdate() const;                   ///< false with a customisation file unless it allows updates
    void setAutoUpdate (bool);
    int getOpenMode() const;                      ///< 1..4: 0 and below give 1, 5 and above give 4
    void setLastMode (int);
    bool getSwitchToLastRackspace() const;
    void setSwitchToLastRackspace (bool);
    bool getNoCrashRep() const;
    double getStartupVol() const;
    bool getNoPrompts() const;
    bool getFullScreen() const;
    bool getHippyMode() const;
    void setHippyMode (bool);
    juce::String getRackspaceExportFolder() const;   ///< the user's documents folder when empty
    void setRackspaceExportFolder (const juce::String&);

    /** The root of the user content folders: the option when it names an existing
        folder (trimmed, without trailing separators), else the "Korvane" folder in the
        user's documents, created here. The fallback is never stored. */
    juce::String getDefaultDocumentsFolder() const;
    /** Stores the path without trailing separators and saves. */
    void setDefaultDocumentsFolder (const juce::String& path);

    /** The cached audio files folder: the option when it names an existing folder,
        else the default cached audio folder (created, never stored). */
    juce::String getCachedAudioFolder() const;
    /** Stores the path unchanged and saves. */
    void setCachedAudioFolder (const juce::String& path);

    /** The recordings folder: the option when it names an existing folder, else the
        default recordings folder (created, never stored). */
    juce::String getRecordFolder() const;
    /** Stores the path unchanged and saves. */
    void setRecordFolder (const juce::String& path);

    /** The lyrics-and-chords folder: the option without trailing separators when it
        names an existing folder, else "Song Lyrics-Chords" in the user's documents
        folder (neither created nor stored). */
    juce::String getChordFolder() const;
    /** Stores the path without trailing separators and saves. */
    void setChordFolder (const juce::String& path);

    //==============================================================================
    // Extension libraries: numbered keys 0, 1, 2 ... read up to the first missing one

    /** Appends the names of the extension libraries found so far. */
    void getKnownExtensionLibraries (juce::StringArray& names) const;
    /** Replaces the list of libraries found, then saves. */
    void setKnownExtensionLibraries (const juce::StringArray& names);
    /** Replaces the list of enabled libraries; the result of the save. */
    bool setEnabledExtensionLibraries (const juce::StringArray& names);
    /** Removes every "thirdPartyEnabledLibraryindex_" key, then saves. */
    void clearEnabledExtensionLibraries();
    /** True when the name (compared case-sensitively) is in the enabled list. */
    bool isExtensionLibraryEnabled (const juce::String& name) const;

    /** The values stored under prefix + 0, 1, 2 ... up to the first missing number. */
    juce::StringArray getNumberedValues (const juce::String& prefix) const;

    //==============================================================================
    // Display and windows
    bool getDisableAllTooltips() const;
    void setDisableAllTooltips (bool);            ///< also sets the tooltip switch
    int getTooltipDelay() const;
    void setTooltipDelay (int);                   ///< clamped to 400..4000
    bool getShowPluginInfoOnMouseOver() const;
    bool getShowParameterNumbers() const;
    bool getAllowNonSystemFonts() const;
    bool getUseDialpadEditor() const;
    int getMaxChannelsDisplay() const;            ///< values below 2 give 32
    void setMaxChannelsDisplay (int);             ///< clamped to 2..256
    bool getAlwaysShowWidgetGroup() const;
    void setAlwaysShowWidgetAndRadioGroup (bool); ///< stores both "alwaysShowWidgetGroup" and "alwaysShowRadioGroup"
    bool getAlwaysShowLockedWidgets() const;
    bool getExcludeLabelWidgetsFromLockIndication() const;
    int getRackspaceTreeHeight() const;
    void setRackspaceTreeHeight (int);            ///< 12..48 only; then sends "MSG_RACK_SPACE_MODIFIED"
    int getVariationTreeHeight() const;
    void setVariationTreeHeight (int);            ///< 12..48 only; then sends "MSG_RACK_SPACE_MODIFIED"
    int getSongTreeHeight() const;
    void setSongTreeHeight (int);                 ///< 12..48 only; then sends "MSG_SETLIST_CHANGED"
    int getSongPartTreeHeight() const;
    void setSongPartTreeHeight (int);             ///< 12..48 only; then sends "MSG_SETLIST_CHANGED"
    void setPluginsInUseViewerHeaderState (const juce::String&);
    void setPluginManagerHeaderState (const juce::String&);

    //==============================================================================
    // Plug-ins, rackspaces and variations
    bool getKeepPluginWinOnTop() const;
    bool getClosePluginsAutomatically() const;
    bool getAutoOpenPluginUI() const;
    bool getDynamicLoading() const;
    int getDynamicMaxRackspaces() const;
    bool getAutoAssignPC() const;

    /** The cached "restrictMoveToVariations"; read it while holding the options file's lock. */
    bool restrictMoveToVariations = false;
    /** Sets the cached flag and the key while holding the options file's lock, then saves. */
    void setRestrictMoveToVariations (bool);

    //==============================================================================
    // MIDI and program changes
    bool getZeroBasedPC() const;
    /** Stores the bank, updates its runtime flag, tells the effects (the GigManager's
        bank select takes its high and low seven bits), then saves. */
    void setProgramBankNumber (int);
    /** Tells the effects (the device layer's accept-any-program-change switch, set
        under the MIDI lock), stores, saves. */
    void setAcceptAnyPCMessages (bool);
    /** Tells the effects (the device layer) first, then stores both keys (a channel
        outside 1..16 becomes 1), then saves. */
    void setSongSelectToProgramChange (bool enabled, int channel);
    /** Tells the effects that the device may no longer send program changes (the device
        layer drops it under the MIDI lock), then rewrites "acceptPCFrom" whether or
        not it was there. */
    void removeAllowedPCDevice (const juce::String& deviceName);
    /** Writes the allowed program-change devices (as the effects know them; none
        without) to "acceptPCFrom" as an ALLOWED_MIDI_PC_DEV document, then saves.
        Message thread. */
    void saveAllowedPCDevices();
    bool getSetlistAlwaysMidi() const;

    //==============================================================================
    // OSC
    bool getOSCEnabled() const;
    void setOSCEnabled (bool);                    ///< also updates the runtime flag
    bool getOSCEnableTxRackspacesAndSongs() const;
    bool getOSCEnableRxRackspacesAndSongs() const;
    int getOSCRackspaceListeningPort() const;
    juce::String getOSCRemoteClientIPAddress() const;
    void setOSCRemoteClientIPAddress (const juce::String&);
    int getOSCRemoteClientListeningPort() const;
    void setOSCRemoteClientListeningPort (int);
    bool getOSCRemoteClientIsLemur() const;
    juce::String getOSCRemoteTargetName() const;
    void setOSCRemoteTargetName (const juce::String&);
    bool getMidiInOSCPatchbayAllowed() const;
    void setMidiInOSCPatchbayAllowed (bool);
    bool getWidgetDirectOSCAllowed() const;
    void setWidgetDirectOSCAllowed (bool);        ///< also updates the runtime flag

    //==============================================================================
    // Setlists, songs and lyrics
    int getSongPartsPerRow() const;               ///< outside 3..8 gives 5
    int getSongPartRows() const;                  ///< outside 0..3 gives 1
    bool getSongPartsInverted() const;
    bool getSongPartSwitchingOnly() const;
    juce::String getDefaultParts() const;         ///< "Part 1" when empty or blank
    void setDefaultParts (const juce::String&);
    juce::String getSongMidiOutDev() const;
    void setSongMidiOutDev (const juce::String&);
    int getSongMidiOutCh() const;                 ///< outside 1..16 gives 1
    bool getCpStayOnTop() const;
    bool getCpAutoFitImg() const;

    //==============================================================================
    // Audio, recording, metronome, tuner and tempo
    /** Stores the audio device's state as the effects give it (the device manager's
        last explicitly chosen set-up; the empty text without) under
        "audioDeviceState", then saves. */
    void saveAudioDeviceState();
    /** Stores a device set-up element (null: the empty text) under "audioDeviceState",
        then saves. */
    void setAudioDeviceState (const juce::XmlElement* state);
    int getRecordBitDepth() const;
    bool getRecordMIDI() const;
    bool getMetronomeActive() const;
    int getMetronomeVolume() const;
    juce::String getMetronomeBeatFile() const;
    void setMetronomeBeatFile (const juce::String&);
    juce::String getMetronomeAccentFile() const;
    void setMetronomeAccentFile (const juce::String&);
    bool getSyncStartStopLink() const;

    /** Defaults of the recording channel options: 256 base-2 digits each. */
    juce::String defaultRecordChannels, defaultRecordStereo, defaultRecordChannelsOut, defaultRecordStereoOut;

    /** Channel sets are stored as base-2 digit strings, channel 0 last. */
    static juce::BigInteger parseChannelSet (const juce::String& text);
    /** The shortest text of a set: no leading zeros, "0" for the empty set. */
    static juce::String channelSetToText (const juce::BigInteger& channels);

    /** The metronome's output channels ("metronomeChannels", default channels 0 and 1). */
    juce::BigInteger getMetronomeChannels() const;
    void setMetronomeChannels (const juce::BigInteger& channels);

    /** The recorded input channels, or output channels when outputs is set. A stored text
        longer than 256 digits loses its first digit and is cut to 256. */
    juce::BigInteger getRecordChannels (bool outputs) const;
    void setRecordChannels (const juce::BigInteger& channels, bool outputs);

    /** True when the channel (0 or more) is marked as the first of a recorded stereo pair. */
    bool isRecordStereoPair (int channel, bool outputs) const;
    /** Marks or unmarks a channel (0 or more) as the first of a stereo pair, then saves. */
    void setRecordStereoPair (int channel, bool stereo, bool outputs);

    //==============================================================================
    // Scripting and auto sampler
    /** Stores the script editor's font: the typeface name with the editor's current font
        height and style flags, which the editor hands over. */
    void setScriptEditorFont (const juce::String& typefaceName, int fontHeight, int styleFlags);
    void setDecentSamplerTemplateFilename (const juce::String&);
    void setDecentSamplerPresetFilename (const juce::String&);

    //==============================================================================
    // Global-action MIDI assignments

    /** Writes the six options of one action (readGlobalActionMidiAssignment reads them
        back; the MIDI control listener saves and restores its learn targets through
        these), then saves. */
    void saveGlobalActionMidiAssignment (int action, const GlobalActionMidiAssignment& assignment);
    /** Writes the empty assignment of one action, then saves. */
    void clearGlobalActionMidiAssignment (int action);

    /** The order in which the 39 actions are restored, saved and cleared. */
    static const std::vector<int>& getGlobalActionOrder();

    //==============================================================================
    /** The running services that apply option changes (null: none, the options are only
        stored). Globals sets it for its life. */
    void setEffects (OptionEffects* newEffects) noexcept;

private:
    std::atomic<OptionEffects*> effects { nullptr };
    std::atomic<KVOptionsFile*> properties { nullptr };
    std::unique_ptr<KVOptionsFile> detachedFile;

    // Reads with the catalogue's default (OptionKeys).
    bool getBool (const char* key) const;
    int getInt (const char* key) const;
    double getDouble (const char* key) const;
    juce::String getString (const char* key) const;
    void storeAndSave (const char* key, const juce::var& value);
    void setTreeHeight (const char* key, int height, const char* message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppProperties)
};

/** The process's options store, built on first use (from any thread) and attached to
    the application's options file. */
AppProperties& getAppProperties();

/** Saves the process's options file when it has unsaved changes; false when that failed. */
bool saveSettingsIfNeeded();

/** The options key of a global action (0..38), empty for any other number. */
juce::String getGlobalActionKey (int action);

/** One global action's MIDI assignment as the options file keeps it. */
struct GlobalActionMidiAssignment
{
    juce::MidiMessage message { 0xf0, 0xf7 };   ///< F0 F7 when nothing is assigned
    juce::String identity;                      ///< the event identity text
    juce::String device;                        ///< the MIDI input's name
    bool momentary = false;
    juce::uint64 alias = 0;                     ///< the rig control alias, 0 for none
    int data = 0;                               ///< the learned event's control key ("Data")
};

/** Reads one action's assignment from the store. Files without "ShortMidiMessage" are
    read from the older "Data" key. Nothing is read for a number without a key. */
GlobalActionMidiAssignment readGlobalActionMidiAssignment (const AppProperties& store, int action);

/** The "ShortMidiMessage" form of a message: its first three bytes little-endian, or
    63472 (F0 F7) for a system exclusive message. */
int packShortMidiMessage (const juce::MidiMessage& message);

/** The message of a "ShortMidiMessage" value, as long as its status byte says; 0, any
    value below it and a status byte of F0 give F0 F7 (nothing assigned). */
juce::MidiMessage unpackShortMidiMessage (int packed);
