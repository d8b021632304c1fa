#include "script/host/ScriptEditorWindow.h"

std::atomic<float> ScriptEditorWindow::currentFontHeight { 12.0f };
std::atomic<int> ScriptEditorWindow::currentFontStyleFlags { 0 };
