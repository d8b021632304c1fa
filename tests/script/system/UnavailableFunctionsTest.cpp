// The system functions that still stop a script with "System function '<name>' is not
// available yet", by group: the list changes only together with this test.
#include "script/system/SystemFunctionCatalogue.h"

#include <gtest/gtest.h>
#include <map>

using G = SystemFunctionCatalogue::Group;

// The comparison runs both ways, so the test fails when a listed function becomes available, when
// another one joins the catalogue's list, and when a name changes its group. Whoever changes the
// catalogue has to change the table below in the same step.
TEST (SystemFunctionCatalogue, FunctionsNotAvailableYet)
{
    // Each value is one long string made of adjacent literals, and the space at the end of each
    // piece is the separator between two names. Leaving it out would fuse the last name of one
    // line with the first of the next. The last piece of a group has no trailing space, because
    // the joined text it is compared with has none. Names must stand in the catalogue's order,
    // while the order of the groups is free, since the map sorts them. A group entered twice would
    // keep only its first text.
    const std::map<G, juce::String> expected
    {
        { G::audioMixer,
            "AudioMixer_GetNumberOfChannelStrips AudioMixer_GetChannelStripName "
            "AudioMixer_SetChannelStripName" },
        { G::externalApplication,
            "EA_SetProgramName EA_AddArgument EA_ClearAllArgs EA_Start EA_Stop" },
        { G::osc,
            "OSC_GetTargetNames OSC_TargetNameExists OSC_GetIPAddressFromTargetName "
            "OSC_GetPortNumberFromTargetName OSC_SendDoubleSpecific OSC_SendIntegerSpecific "
            "OSC_SendCommandSpecific OSC_SendStringSpecific OSC_GetKVListeningPort OSC_Enabled "
            "OSC_SendSpecific OSC_SendDouble OSC_SendInteger OSC_SendString OSC_SendCommand OSC_Send "
            "OSC_AppendStringArg OSC_AppendDoubleArg OSC_AppendIntArg OSC_SetAddress OSC_ClearArgs "
            "OSC_ArgCount OSC_GetArgAsInteger OSC_GetArgAsDouble OSC_GetArgAsString" },
        { G::pluginBlocks,
            "SetPluginEditorXYPosition GetParameterCount GetParameter GetParameterName GetParameterText "
            "SetParameter RefreshWidgetsMappedToPlugin LoadKVPreset SelectPreset GetPresetName "
            "SetPluginBypassed GetPresetCount GetActivePreset GetKVPresetList GetKVPresetListCount "
            "IsPluginBypassed GetPluginCaption SetPluginCaption GetPluginInfo ClosePlugin OpenPlugin "
            "ReplacePlugin" },
        { G::rackspaces,
            "UpdateRackspaceBPM GetRackspaceBPM SwitchToPreset SetVariation GetVariationCount "
            "GetCurrentVariation GetVariationName GetRackspaceName GetRackspaceNameAtIndex "
            "GetRackspaceIndex GetVariationNameForRackspaceAtIndex GetVariationCountForRackspaceAtIndex "
            "GetRackspaceCount GetCurrentRackspaceIndex SwitchToNextRack NextRackspace SwitchToPrevRack "
            "PreviousRackspace SwitchToNextVariation NextVariation SwitchToPrevVariation "
            "PreviousVariation SwitchToRack SwitchToRackspace SwitchToRackspaceByName" },
        { G::songs,
            "SetSongInformation SetSongName SetSongPartName SetArtistName SongMoveDown SongMoveUp "
            "NextSong PrevSong SongNextPart SongPrevPart SetSongPart InSetlistMode "
            "SwitchToSetlistByIndex GetCurrentSetlistIndex SwitchToSetlistByName GetSetlistCount "
            "GetSetlistName GetSongCount GetSongName GetChordProFileName GetSongKeySignature "
            "GetSongArtistName GetSongTranspose GetSongTimeSigNumerator GetSongTimeSigDenominator "
            "GetSongPartTimeSigNumerator GetSongPartTimeSigDenominator GetSongBPM GetCurrentSongIndex "
            "GetSongIndex SwitchToSongByIndex GetSongPartCount GetCurrentSongPart GetSongPartName "
            "GetCurrentSetlistName GetCurrentSongName GetCurrentSongPartName" },
        { G::streamingAudioPlayer,
            "AudioStreamer_GetTrackCount AudioStreamer_GetCurrentTrackNumber "
            "AudioStreamer_getIndexOfFirstTrackStartingWithName AudioStreamer_SwitchToTrack "
            "AudioStreamer_GetTrackName AudioStreamer_GetMarkerkCount AudioStreamer_GetMarkerkName "
            "AudioStreamer_GoToMarkerNumber" },
        { G::windows,
            "GetKVWindowVisible KVWindowVisible KVWindowToFront KVWindowToBack "
            "MinimizeOrRestoreKVWindow GetKVWindowKioskMode SetKVWindowKioskMode SetKVWindowFullScreen "
            "GetKVWindowState SetKVWindowState" },
        { G::movesAndProgramChangeLookups,
            "MoveRackspace GetRackspaceIndexFromProgramChange MoveSong GetSongIndexFromProgramChange" },
        { G::actionsAndWiring,
            "TakeSongPartSnapshot ClearSongPartSnapshot PushSnapshotToVariation SwitchToPanelView "
            "InPanelView SwitchToWiringView InWiringView SwitchToSetlistView InSetlistView "
            "ShowGlobalRackspace GlobalRackspaceVisible ToggleTunerVisible InTunerView Next Previous "
            "RemoveSelectedPlugin RenameSelectedPlugin ChangeSelectedPluginBusLayout QuickInsertPlugin "
            "QuickReplaceSelectedPlugin DuplicateSelectedPlugin ShowEditorForSelectedPlugin "
            "InsertFavoriteAtMousePosition" },
        { G::system,
            "SetBPM GetBPM GetTimeSigNumerator GetTimeSigDenominator SetTimeSignatureNumerator "
            "SetTimeSignatureDenominator IsPlayheadEnabled EnablePlayhead RecordInputs IsRecording "
            "StartRecording StopRecording SetGlobalTranspose GetGlobalTranspose SetMetronomeVolume "
            "GetMetronomeVolume EnableMetronome IsMetronomeEnabled Panic ChordPro_GotoMarker "
            "ChordPro_GotoSongPart ChordPro_GotoLine ChordPro_GoToFractionOfPage ShowChordProWindow "
            "ScrollFrontPanel ShowRigManager CloseAllPluginWindows" },
        { G::externalWidgets,
            "GetExternalWidgetLabel SetExternalWidgetLabel GetExternalWidgetValue "
            "SetExternalWidgetValue SetExternalWidgetValueEx GetExternalWidgetHideState "
            "SetExternalWidgetHideOnPresentation" },
        { G::widgetBindingInScriptlet,
            "BindWidget" },
        { G::widgetBindingInAnotherRackspace,
            "BindExternalWidget" },
        { G::widgetsAndGraphics,
            "RGBToColor ColorToRGB SetLabelColor GetLabelColor SetWidgetFillColor GetWidgetFillColor "
            "SetWidgetOutlineColor GetWidgetOutlineColor SetWidgetOutlineThickness "
            "GetWidgetOutlineThickness SetWidgetOutlineRoundness GetWidgetOutlineRoundness "
            "SetWidgetBounds GetWidgetBounds SetWidgetHideOnPresentation GetWidgetHideState "
            "SetWidgetResetValue ResetWidgetValue GetWidgetResetValue ResyncWidget GetWidgetValue "
            "GetWidgetPreviousValue GetWidgetCurveValue SetWidgetCurveValue RedrawWidgetCurve "
            "GetWidgetScriptName SetWidgetValue SetWidgetValueEx SetWidgetLabel GetWidgetLabel "
            "GetWidgetMappedParameterValue MapWidgetToPlugin GetWidgetPluginMappedParameterNumber" },
    };

    // The catalogue delivers pairs of group and name, which are collected here by group. Each
    // array keeps the order in which its names arrive, and this is why the order inside the
    // expected strings matters.
    std::map<G, juce::StringArray> actual;

    // Indexing creates the group's array when its first name is met, so groups need no setting up
    // and a group without unavailable functions gets no entry here.
    for (auto& [group, name] : SystemFunctionCatalogue::getUnavailableFunctions())
        actual[group].add (name);

    // Indexing also covers a group that the catalogue no longer reports: it yields an empty array,
    // whose joined text "" differs from the expected names and fails with the group's name. The
    // empty entry this adds to the map does not disturb the next loop, because its group is in the
    // expected table. The checks do not stop the test, so one run shows every group that differs.
    for (auto& [group, names] : expected)
        EXPECT_EQ (actual[group].joinIntoString (" "), names) << SystemFunctionCatalogue::getGroupName (group);

    // The loop above visits only the groups in the table, so a group that exists only in the
    // catalogue would pass unnoticed without this second direction. Its message prints the names
    // already joined by spaces, in the form the table uses. Names inside known groups need no
    // second check, since the whole string was compared above.
    for (auto& [group, names] : actual)
        EXPECT_TRUE (expected.count (group) > 0) << SystemFunctionCatalogue::getGroupName (group) << ": " << names.joinIntoString (" ");
}
