/*
 * Joins the snippet lists into one flat list per owner kind, fills a menu from it and maps a
 * chosen id back to its entry. Ids are positions, so findItem must be called on the same list,
 * with the same baseItemId, that addToMenu used. The snippet lists are copied on the first call of
 * forOwnerKind, which must therefore come after static initialisation.
 */
#include "scripthost/CodeTemplateList.h"
#include "scripthost/CodeSnippets.h"

void CodeTemplateList::appendTemplateEntries (const std::vector<CodeTemplateEntry>& list)
{
    entries.insert (entries.end(), list.begin(), list.end());
}

void CodeTemplateList::addToMenu (juce::PopupMenu& menu) const
{
    juce::PopupMenu pending;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];

        if (entry.closesSubmenu())
        {
            // The title arrives after its items, so they wait in pending, which is then emptied
            // for the next submenu. Items behind the last closing entry are dropped.
            menu.addSubMenu (entry.submenuTitle, pending, true);
            pending = {};
        }
        else
        {
            // Closing entries use up an index too: in a rackspace, index 2 closes a submenu and
            // "Integer variable" gets 0x50003.
            pending.addItem (baseItemId + (int) i, entry.itemTitle, true, false);
        }
    }
}

const CodeTemplateEntry* CodeTemplateList::findItem (int itemId) const
{
    const int index = itemId - baseItemId;
    // Ids from other menus fall outside the range, and a closing entry has no text to insert.
    if (index < 0 || index >= (int) entries.size() || entries[(size_t) index].closesSubmenu())
        return nullptr;
    return &entries[(size_t) index];
}

const CodeTemplateList& CodeTemplateList::forOwnerKind (ScriptOwnerKind kind)
{
    using S = CodeSnippets;

    const auto join = [] (std::initializer_list<const std::vector<CodeTemplateEntry>*> lists)
    {
        CodeTemplateList joined;
        for (auto* list : lists)
            joined.appendTemplateEntries (*list);
        return joined;
    };

    // The two rackspaces' lists differ only in their management templates.
    auto rackspaceWith = [&join] (const std::vector<CodeTemplateEntry>& management)
    {
        return join ({
            &S::initializationTemplates, &S::languageTemplates, &S::midiInBlockCallbackTemplates, &S::systemEventTemplates,
            &S::exampleTemplates, &management, &S::widgetAndPluginTemplates, &S::oscTemplates,
            &S::timeTemplates, &S::beatTemplates });
    };
    // Built once and kept until exit, so returned references and entry pointers stay valid.
    static const CodeTemplateList globalRackspace = rackspaceWith (S::globalRackspaceManagementTemplates);
    static const CodeTemplateList rackspace = rackspaceWith (S::rackspaceManagementTemplates);
    static const CodeTemplateList scriptlet = join ({
        &S::initializationTemplates, &S::activationTemplates, &S::languageTemplates, &S::scriptletMidiCallbackTemplates,
        &S::scriptletParameterTemplates, &S::scriptletMiscTemplates });
    static const CodeTemplateList gigScript = join ({
        &S::gigScriptTemplates, &S::initializationTemplates, &S::languageTemplates, &S::systemEventTemplates,
        &S::midiInDeviceCallbackTemplates, &S::oscTemplates, &S::songManagementTemplates, &S::timeTemplates,
        &S::beatTemplates, &S::keystrokeTemplates });
    static const CodeTemplateList song = join ({
        &S::initializationTemplates, &S::languageTemplates, &S::systemEventTemplates, &S::songManagementTemplates });

    switch (kind)
    {
        case ScriptOwnerKind::globalRackspace:  return globalRackspace;
        case ScriptOwnerKind::scriptlet:        return scriptlet;
        case ScriptOwnerKind::gigScript:        return gigScript;
        case ScriptOwnerKind::song:             return song;
        case ScriptOwnerKind::rackspace:
        case ScriptOwnerKind::none:
        default:                                return rackspace;
    }
}
