#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "widgets/KVVisualScaleEditor.h"

/*
    The run-time object behind the script type "CurveComponent": a scale curve that a
    script loads from a scale-curve file, saves and reads values from, held in an
    off-screen curve editor (range 0 to 100, 128 by 64 pixels, never shown).
    Used by the thread that runs the script.
*/
class CurveComponentManager : public KVSRTBaseObject
{
public:
    CurveComponentManager() : editor (0.0, 100.0, 0.0, {})
    {
        editor.setSize (128, 64);
    }

    KVVisualScaleEditor editor;

    KV_DECLARE_POOLED_ALLOCATION (CurveComponentManager)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveComponentManager)
};
