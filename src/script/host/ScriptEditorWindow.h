#pragma once

#include <atomic>

/**
    The script editor window.

    This is the minimal form that the script editor will replace: the font state that
    the options store saves with "ScriptEditorFontName", "ScriptEditorFontHeight" and
    "ScriptEditorFontStyle".
*/
class ScriptEditorWindow
{
public:
    /** The editor's current font height (initially 12). */
    static std::atomic<float> currentFontHeight;

    /** The editor's current font style flags (initially 0). */
    static std::atomic<int> currentFontStyleFlags;
};
