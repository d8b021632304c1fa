#pragma once

#include "scripthost/CodeTemplateList.h"

/**
    The script editor's ready-made KVScript texts: nineteen constant lists of template
    entries (declarations, control structures, callback skeletons and example scripts),
    which the code editor joins per owner kind (CodeTemplateList::forOwnerKind).

    Every run of item entries in a list is closed by the entry that names its submenu.
    The texts keep their words exactly as the performer has always seen them, slips
    included. Placeholders stand in angle brackets ("<variable name>").

    Threads: constants, any thread.
*/
struct CodeSnippets
{
    static const std::vector<CodeTemplateEntry> languageTemplates;
    static const std::vector<CodeTemplateEntry> midiInBlockCallbackTemplates;
    static const std::vector<CodeTemplateEntry> scriptletMidiCallbackTemplates;
    static const std::vector<CodeTemplateEntry> midiInDeviceCallbackTemplates;
    static const std::vector<CodeTemplateEntry> scriptletParameterTemplates;
    static const std::vector<CodeTemplateEntry> activationTemplates;
    static const std::vector<CodeTemplateEntry> scriptletMiscTemplates;
    static const std::vector<CodeTemplateEntry> systemEventTemplates;
    static const std::vector<CodeTemplateEntry> exampleTemplates;
    static const std::vector<CodeTemplateEntry> initializationTemplates;
    static const std::vector<CodeTemplateEntry> rackspaceManagementTemplates;
    static const std::vector<CodeTemplateEntry> globalRackspaceManagementTemplates;
    static const std::vector<CodeTemplateEntry> songManagementTemplates;
    static const std::vector<CodeTemplateEntry> widgetAndPluginTemplates;
    static const std::vector<CodeTemplateEntry> oscTemplates;
    static const std::vector<CodeTemplateEntry> timeTemplates;
    static const std::vector<CodeTemplateEntry> beatTemplates;
    static const std::vector<CodeTemplateEntry> gigScriptTemplates;
    static const std::vector<CodeTemplateEntry> keystrokeTemplates;
};
