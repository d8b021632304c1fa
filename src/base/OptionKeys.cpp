/*
 * Holds one table that describes the stored options, and finds a row in it by key. The table is
 * built on the first call, whether that comes directly or through a lookup, and is constant from
 * then on. Callers therefore share the same rows and may keep references or pointers to them while
 * the program runs. Defaults are kept as text, in the form the options file uses, so a reader has
 * to convert them according to the row's type.
 */
#include "base/OptionKeys.h"

#include <cstring>

namespace OptionKeys
{
// Hands out a reference to the single table rather than a copy, so calling it repeatedly costs
// little after the first time. The rows hold pointers to string literals, which live as long as
// the program, so even a copied row stays valid. A default may be nullptr, which is not a text:
// test for it before building a string from it or comparing it. It occurs with several types, not
// just xml; mainSplitterPos, an integer, has no default text either.
const std::vector<Info>& getCatalogue()
{
    using T = Type;
    // Initialising a local static is thread-safe in C++, so two threads making the first call
    // still build one table. Each row is filled by position: key, type, default, access. The last
    // two are both plain text, so swapping them would compile without complaint. The access
    // letters combine, "GS" meaning getter and setter. The type decides how a default reads:
    // metronomeChannels has "11" as bits, which sets bits 0 and 1 (value 3) and does not mean
    // eleven. A new single key needs its constant in the header and a row here, or findInfo will
    // not know it.
    static const std::vector<Info> catalogue {
        // Start-up and general
        { autoLoadLastGIG, T::boolean, "1", "G" },
        { openTemplateDialog, T::boolean, "1", "G" },
        { scanPluginsOnStart, T::boolean, "1", "G" },
        { autoUpdate, T::boolean, "1", "GS" },
        { openMode, T::integer, "2", "G" },
        { lastMode, T::integer, "2", "S" },
        { switchToLastRackspace, T::boolean, "1", "GS" },
        { noCrashRep, T::boolean, "0", "G" },
        { startupVol, T::real, "1.0", "G" },
        { noPrompts, T::boolean, "0", "G" },
        { fullScreen, T::boolean, "0", "G" },
        { hippyMode, T::boolean, "0", "GS" },
        { recentVantorFiles, T::text, "", "D" },
        { recentScriptFiles, T::text, "", "D" },
        { DefaultDocumentsFolder, T::text, "", "GS" },
        { rackspaceExportFolder, T::text, "", "GS" },
        { cachedAudioFolder, T::text, "", "GS" },
        { chordFolder, T::text, "", "GS" },

        // Display and windows
        { disableAllTooktips, T::boolean, "0", "GS" },
        { tooltipDelay, T::integer, "700", "GS" },
        { showPluginInfoOnMouseOver, T::boolean, "1", "G" },
        { showParameterNumbers, T::boolean, "1", "G" },
        { allowNonSystemFonts, T::boolean, "0", "G" },
        { UseDialpadEditor, T::boolean, "0", "G" },
        { maxChannelsDisplay, T::integer, "32", "GS" },
        { alwaysShowWidgetGroup, T::boolean, "0", "GS" },
        { alwaysShowRadioGroup, T::boolean, "0", "D" },
        { alwaysShowLockedWidgets, T::boolean, "0", "G" },
        { excludeLabelWidgetsFromLockIndication, T::boolean, "1", "G" },
        { rackspaceTreeHeight, T::integer, "24", "GS" },
        { variationTreeHeight, T::integer, "24", "GS" },
        { songTreeHeight, T::integer, "24", "GS" },
        { songPartTreeHeight, T::integer, "24", "GS" },
        { setlistRackspacesMinimized, T::boolean, "0", "D" },
        { abbreviatedViewQuickPlugin, T::boolean, "0", "D" },
        { bottomCollapsed, T::boolean, "1", "D" },
        { mainWindowState, T::text, "", "D" },
        { mainSplitterPos, T::integer, nullptr, "D" },
        { renderingEngine, T::text, "", "D" },
        { listWindowPos, T::text, "", "D" },
        { midiWindowPos, T::text, "", "D" },
        { rigManagerWindowPos, T::text, "", "D" },
        { scriptLoggerWindowState, T::text, "", "D" },
        { timelineActionsWindowState, T::text, "", "D" },
        { chordProWindowPos, T::text, "", "D" },
        { latencyTesterWindowPos, T::text, nullptr, "D" },
        { PluginsInUseViewerWindowPos, T::text, "", "D" },
        { PluginsInUseViewerHeaderState, T::text, "", "S" },
        { PluginManagerHeaderState, T::text, "", "S" },

        // Plug-ins, rackspaces and variations
        { keepPluginWinOnTop, T::boolean, "0", "G" },
        { closePluginsAutomatically, T::boolean, "0", "G" },
        { autoOpenPluginUI, T::boolean, "1", "G" },
        { dynamicLoading, T::boolean, "0", "G" },
        { dynamicMaxRackspaces, T::integer, "7", "G" },
        { autoAssignPC, T::boolean, "0", "G" },
        { restrictMoveToVariations, T::boolean, "0", "S" },
        { pluginSortMethod, T::integer, "3", "D" },
        { pluginScannerTimeoutSec, T::integer, "15", "D" },
        { maxPluginStateMB, T::integer, "64", "G" },
        { pluginList, T::xml, nullptr, "D" },

        // MIDI and program changes
        { zeroBasedPC, T::boolean, "0", "G" },
        { ProgramBankNumber, T::integer, "0", "S" },
        { IgnoreBankSwitchMessages, T::boolean, "1", "D" },
        { UseSpecficMIDIChannelForPCMessages, T::boolean, "0", "D" },
        { SpecificPCMIDIChannelNumber, T::integer, "0", "D" },
        { passUnusedPCMessages, T::boolean, "0", "D" },
        { acceptAnyPCMessages, T::boolean, "1", "S" },
        { acceptPCFrom, T::xml, nullptr, "D" },
        { songSelectToProgramChange, T::boolean, "0", "S" },
        { songSelectToProgramChangeMidiChannel, T::integer, "1", "S" },
        { setlistAlwaysMidi, T::boolean, "0", "G" },
        { includeMidiOutMessagesInGlobalMidiMonitor, T::boolean, "0", "D" },
        { midiDisplaySysexIndices, T::boolean, "0", "D" },
        { disabledMIDIDevices, T::xml, nullptr, "D" },
        { rig_setup, T::xml, nullptr, "D" },

        // OSC
        { OSCEnabled, T::boolean, "0", "GS" },
        { OSCEnableTxRackspacesAndSongs, T::boolean, "0", "G" },
        { OSCEnableRxRackspacesAndSongs, T::boolean, "1", "G" },
        { OSCRackspaceListeningPort, T::integer, "54344", "G" },
        { OSCRemoteClientIPAddress, T::text, "127.0.0.1", "GS" },
        { OSCRemoteClientListeningPort, T::integer, "54341", "GS" },
        { OSCRemoteClientIsLemur, T::boolean, "0", "G" },
        { OSCRemoteTargetName, T::text, "", "GS" },
        { OSCAllowedSenders, T::text, nullptr, "GS" },
        { MidiInOSCPatchbayAllowed, T::boolean, "0", "GS" },
        { WidgetDirectOSCAllowed, T::boolean, "0", "GS" },
        { OSC_TARGET_DEFINITION_LIST, T::xml, nullptr, "D" },

        // Setlists, songs and lyrics
        { songPartsPerRow, T::integer, "5", "G" },
        { songPartRows, T::integer, "1", "G" },
        { songPartsInverted, T::boolean, "0", "G" },
        { songPartSwitchingOnly, T::boolean, "1", "G" },
        { defaultParts, T::text, "Intro,Verse,Chorus", "GS" },
        { songMidiOutDev, T::text, "", "GS" },
        { songMidiOutCh, T::integer, "1", "G" },
        { cpStayOnTop, T::boolean, "0", "G" },
        { cpAutoFitImg, T::boolean, "1", "G" },
        { cpFontSize, T::integer, "10", "D" },
        { cpSongsVisible, T::boolean, "0", "D" },
        { cpSplitterPos, T::integer, "300", "D" },

        // Audio, recording, metronome, tuner and tempo
        { audioDeviceState, T::xml, nullptr, "S" },
        { recordFolder, T::text, "", "GS" },
        { recordBitDepth, T::integer, "16", "G" },
        { recordMIDI, T::boolean, "0", "G" },
        { recordChannels, T::bits, nullptr, "GS" },
        { recordChannelsOut, T::bits, nullptr, "GS" },
        { recordStereo, T::bits, nullptr, "GS" },
        { recordStereoOut, T::bits, nullptr, "GS" },
        { metronomeActive, T::boolean, "0", "G" },
        { metronomeVolume, T::integer, "70", "G" },
        { metronomeBeatFile, T::text, "", "GS" },
        { metronomeAccentFile, T::text, "", "GS" },
        { metronomeChannels, T::bits, "11", "GS" },
        { tunerA4Freq, T::real, "440", "D" },
        { tunerAccuracy, T::integer, "3", "D" },
        { tunerInputChannel, T::integer, "0", "D" },
        { tapTempoAlgorithm, T::integer, "0", "D" },
        { tapTempoResetSensitivity, T::real, "0.15", "D" },
        { syncStartStopLink, T::boolean, "0", "G" },
        { audioFilePlayerMemoryMB, T::integer, "2048", "D" },

        // Scripting
        { KVScript_IgnoreScriptErrorsWhenLoading, T::boolean, "0", "D" },
        { KVScript_PrefixLogEntriesWithRackspaceName, T::boolean, "0", "D" },
        { KVScript_TemporaryMemoryLimitMB, T::integer, "256", "D" },
        { kvscriptruntimechecking, T::boolean, "0", "D" },
        { kvscriptwarndoubleUninitialized, T::boolean, "0", "D" },
        { kvscriptkeeplineinfoatruntime, T::boolean, "0", "D" },
        { Property_KVScript_CenterScriptEditorOverMousePosition, T::boolean, "0", "D" },
        { recompileafterglobalchanges, T::boolean, "1", "D" },
        { disableautoloadwarnings, T::boolean, "0", "D" },
        { ScriptEditorFontName, T::text, nullptr, "S" },
        { ScriptEditorFontHeight, T::integer, "12", "S" },
        { ScriptEditorFontStyle, T::integer, "0", "S" },
        { ScriptLoggerSettings, T::xml, nullptr, "D" },

        // Auto sampler
        { decentSamplerGenerateOutput, T::boolean, "0", "D" },
        { decentSamplerChangeRoot, T::boolean, "0", "D" },
        { decentSamplerRootKey, T::integer, "60", "D" },
        { decentSamplerMergeWithExisting, T::boolean, "0", "D" },
        { decentSamplerUseTemplateForFiles, T::boolean, "0", "D" },
        { decentSamplerTemplateFilename, T::text, "", "DS" },
        { decentSamplerPresetFilename, T::text, "", "DS" },
    };
    // The vector outlives the call because it is static; with an automatic variable this reference
    // would dangle.
    return catalogue;
}

// Walks the rows in order and returns the address of the first whose key matches in full. Case
// counts: "openMode" is found, "OpenMode" is not. If a key were listed twice, the later row would
// never be reached. The argument must be a terminated string and not null, as it goes straight to
// strcmp. The search is linear, so code that needs a row often can keep the pointer it got.
const Info* findInfo (const char* key)
{
    // The loop variable has to be a reference: with a copy, the returned address would point at a
    // local that is gone after the return. strcmp compares characters, so a key assembled at run
    // time matches as well as one of the constants, which comparing pointers would not ensure.
    for (auto& info : getCatalogue())
        if (std::strcmp (info.key, key) == 0)
            return &info;
    // Callers must expect this result for generated keys too, not just for misspelt ones. The
    // constants ending in an underscore, such as lastPluginScanPath_, are prefixes without a row,
    // so neither they nor the keys built from them are found.
    return nullptr;
}
} // namespace OptionKeys
