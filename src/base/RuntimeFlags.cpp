/*
 * Defines the flags with the values readers see until the options are copied in. Receiving
 * rackspaces and songs over OSC and ignoring bank switch messages start as true; the other
 * switches start false and both numbers 0.
 */
#include "base/RuntimeFlags.h"

// Constant initialisation sets these before dynamic initialisers run, so start-up code in other
// sources can already read them.
std::atomic<bool> RuntimeFlags::oscEnabled { false };
std::atomic<bool> RuntimeFlags::oscEnableTxRackspacesAndSongs { false };
std::atomic<bool> RuntimeFlags::oscEnableRxRackspacesAndSongs { true };
std::atomic<int>  RuntimeFlags::programBankNumber { 0 };
std::atomic<bool> RuntimeFlags::ignoreBankSwitchMessages { true };
std::atomic<bool> RuntimeFlags::kvscriptRuntimeChecking { false };
std::atomic<bool> RuntimeFlags::kvscriptWarnDoubleUninitialized { false };
std::atomic<bool> RuntimeFlags::kvscriptKeepLineInfoAtRuntime { false };
std::atomic<bool> RuntimeFlags::kvscriptAutoloadWarningsDisabled { false };
std::atomic<bool> RuntimeFlags::useSpecificMidiChannelForPCMessages { false };
std::atomic<int>  RuntimeFlags::specificPCMidiChannelNumber { 0 };
std::atomic<bool> RuntimeFlags::setlistAlwaysMidi { false };
std::atomic<bool> RuntimeFlags::widgetDirectOSCAllowed { false };
std::atomic<bool> RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor { false };
std::atomic<bool> RuntimeFlags::tooltipsDisabled { false };
