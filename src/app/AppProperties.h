#pragma once

#include "app/KVOptionsFile.h"
#include "app/OptionKeys.h"

#include <juce_graphics/juce_graphics.h>

/**
    The options store: the one application-wide object through which the system
    reaches the options file of the running instance.

    It offers one typed getter per option (with the default written at the getter and
    the range rules of that option) and, where the system changes an option, a setter
    that applies the option's checks, writes the value, saves the file at once and has
    the option's further effects. A value that is unchanged is not written, so it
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

    /** Removes every "thirdPartyEnabledLibraryindex_" key, then saves. */
    void clearEnabledExtensionLibraries();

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
    /** Stores the bank, updates its runtime flag, hands its high and low seven bits to
        the GigManager's bank select, then saves. */
    void setProgramBankNumber (int);
    /** Sets Globals' accept-any-program-change switch under the MIDI lock, stores, saves. */
    void setAcceptAnyPCMessages (bool);
    /** Tells the device layer first, then stores both keys (a channel outside 1..16
        becomes 1), then saves. */
    void setSongSelectToProgramChange (bool enabled, int channel);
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
    /** Stores the device manager's last explicitly chosen set-up (or the empty text)
        under "audioDeviceState", then saves. */
    void saveAudioDeviceState();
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

    //==============================================================================
    // Scripting and auto sampler
    /** Stores the typeface name with the script editor's current font height and style. */
    void setScriptEditorFont (const juce::String& typefaceName);
    void setDecentSamplerTemplateFilename (const juce::String&);
    void setDecentSamplerPresetFilename (const juce::String&);

    //==============================================================================
    // Global-action MIDI assignments

    /** Reads one action's assignment into its learn target (none: nothing happens). */
    void restoreGlobalActionMidiAssignment (int action);
    /** Writes the empty assignment of one action, then saves. */
    void clearGlobalActionMidiAssignment (int action);

    /** The order in which the 39 actions are restored, saved and cleared. */
    static const std::vector<int>& getGlobalActionOrder();

private:
    std::atomic<KVOptionsFile*> properties { nullptr };
    std::unique_ptr<KVOptionsFile> detachedFile;

    bool getBool (const char* key, bool defaultValue) const;
    int getInt (const char* key, int defaultValue) const;
    double getDouble (const char* key, double defaultValue) const;
    juce::String getString (const char* key, const juce::String& defaultValue) const;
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
