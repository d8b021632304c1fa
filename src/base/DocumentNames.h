#pragma once

/**
    The element names of the documents Korvane writes and reads back: gig files, rackspace
    and panel files, song files, the setlists inside a gig, the blocks' stored states and
    the clipboard. Stored files rely on every one of these texts: never change one.
    Write and look up elements with these constants, never with the text itself.
*/
namespace DocumentNames
{
// The gig and what it holds
constexpr const char* gig = "VANTOR";
constexpr const char* rackspace = "RACKSPACE";
constexpr const char* globalRackspace = "GLOBALRACKSPACE";
constexpr const char* scriptContent = "SCRIPT_CONTENT";

// Setlists and songs
constexpr const char* setlists = "SETLISTS";
constexpr const char* setlist = "SETLIST";
constexpr const char* song = "SONG";
constexpr const char* songPart = "SONG_PART";
constexpr const char* songFile = "SONGFILE";

// A rackspace: variations, blocks and their wiring, panels and widgets
constexpr const char* variation = "PRESET";
constexpr const char* variationParameter = "PARAM";
constexpr const char* block = "PROCESSOR";
constexpr const char* plugin = "PLUGIN";
constexpr const char* blockState = "PROCESSORSTATE";
constexpr const char* blockStateCompressed = "PROCESSORSTATEZ";
constexpr const char* audioInputState = "PROCESSORSTATE_IN";
constexpr const char* audioOutputState = "PROCESSORSTATE_OUT";
constexpr const char* blockLayout = "PROCESSORLAYOUT";
constexpr const char* bus = "PROCESSORBUS";
constexpr const char* inputBuses = "BUSINPUTS";
constexpr const char* outputBuses = "BUSOUTPUTS";
constexpr const char* connection = "CONNECTION";
constexpr const char* rackView = "RACKVIEW";
constexpr const char* panel = "RACKUNIT";
constexpr const char* widget = "WIDGET";
constexpr const char* fontProperties = "FONTPROPERTIES";
constexpr const char* scaleCurve = "KVSCALE";
constexpr const char* scaleCurveValues = "VALUES";
constexpr const char* userCurves = "UserCurves";
constexpr const char* userCurvePointList = "UserCurvePointList";
constexpr const char* userCurveElement = "UserCurveElement";

// The stored states of the internal blocks
constexpr const char* internalBlockState = "PLUGINSTATE";
constexpr const char* midiInBlock = "MIDIIN";
constexpr const char* midiOutBlock = "MIDIOUT";
constexpr const char* mixer = "MIXER";
constexpr const char* scriptUserVariables = "SCRIPT_USER_VARIABLES";
constexpr const char* randomizer = "RANDOMIZER";
constexpr const char* randomizerItems = "PARAMETERITEMS";
constexpr const char* randomizerItem = "PARAMETERITEM";

// The clipboard and favourites: copied blocks or widgets
constexpr const char* clipboard = "ROZIDAVEDAR";
}
