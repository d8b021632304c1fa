/*
 * Finds a kind by scanning the shared table with the lower-cased name: "GIG" gives gigScript.
 */
#include "script/vm/ScriptOwnerKind.h"

ScriptOwnerKind ScriptOwnerKinds::parse (const juce::String& name)
{
    const auto lower = name.toLowerCase();

    for (auto& row : table)
        if (row.kind != ScriptOwnerKind::none && lower == row.optionName)
            return row.kind;

    return ScriptOwnerKind::none;
}
