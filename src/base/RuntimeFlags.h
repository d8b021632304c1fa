#pragma once

#include <atomic>

/**
    Options copied into process-wide flags at start-up (Globals::loadRuntimeFlags), so
    that the MIDI, OSC, audio and script threads can read them without touching the
    options file. The setters of the options store that change one of these options
    update its flag as well.

    Any thread may read; the message thread writes.
*/
struct RuntimeFlags
{
    static std::atomic<bool> oscEnabled;                          ///< "OSCEnabled"
    static std::atomic<bool> oscEnableTxRackspacesAndSongs;       ///< "OSCEnableTxRackspacesAndSongs"
    static std::atomic<bool> oscEnableRxRackspacesAndSongs;       ///< "OSCEnableRxRackspacesAndSongs"
    static std::atomic<int>  programBankNumber;                   ///< "ProgramBankNumber"
    static std::atomic<bool> ignoreBankSwitchMessages;            ///< "IgnoreBankSwitchMessages"
    static std::atomic<bool> kvscriptRuntimeChecking;             ///< "kvscriptruntimechecking"
    static std::atomic<bool> kvscriptWarnDoubleUninitialized;     ///< "kvscriptwarndoubleUninitialized"
    static std::atomic<bool> kvscriptKeepLineInfoAtRuntime;       ///< "kvscriptkeeplineinfoatruntime"
    static std::atomic<bool> kvscriptAutoloadWarningsDisabled;    ///< "disableautoloadwarnings"
    static std::atomic<bool> useSpecificMidiChannelForPCMessages; ///< "UseSpecficMIDIChannelForPCMessages"
    static std::atomic<int>  specificPCMidiChannelNumber;         ///< "SpecificPCMIDIChannelNumber"
    static std::atomic<bool> setlistAlwaysMidi;                   ///< "setlistAlwaysMidi"
    static std::atomic<bool> widgetDirectOSCAllowed;              ///< "WidgetDirectOSCAllowed"
    static std::atomic<bool> includeMidiOutMessagesInGlobalMidiMonitor; ///< "includeMidiOutMessagesInGlobalMidiMonitor"

    /** The tooltip switch ("disableAllTooktips"): no tooltip is shown while it is set. */
    static std::atomic<bool> tooltipsDisabled;
};
