/*
 * Shows message boxes with a check box and remembers in the options file which ones to leave out.
 * Asking and warning both look up the flag first and otherwise share runWithCheckbox(), which
 * writes it through setDontShowFlag(). Each change to the flags is followed by a save.
 */
#include "ui/DontShowAgain.h"

#include "ui/MultiFieldQueryDialog.h"

#include "base/AppProperties.h"

namespace
{
const char* const dontShowText = "Don't show this again";

/** Runs the box with its one check box; true when closed with OK. */
bool runWithCheckbox (int iconType, const juce::String& key, const juce::String& title, const juce::String& message)
{
    MultiFieldQueryDialog dialog (title, message, iconType);
    juce::StringArray results;
    const bool ok = dialog.runModal ({ new MultiFieldQueryDialog::CheckboxField (dontShowText) }, results, 0);

    // The check box is the only field, so its state is results[0], with "T" for ticked. A tick
    // followed by Cancel is dropped, or the question would be silenced with an answer the user
    // never gave.
    if (ok && results[0] == "T")
        setDontShowFlag (OptionKeys::DontShowWarningAgain_, key);

    return ok;
}
} // namespace

bool isDontShowFlagSet (const juce::String& prefix, const juce::String& key)
{
    return getAppProperties().getPropertiesFile()->getBoolValue (prefix + key, false);
}

void setDontShowFlag (const juce::String& prefix, const juce::String& key)
{
    getAppProperties().getPropertiesFile()->setValue (prefix + key, true);
    saveSettingsIfNeeded();
}

void removeOptionsWithPrefix (const juce::String& prefix)
{
    auto* options = getAppProperties().getPropertiesFile();

    {
        const juce::ScopedLock sl (options->getLock());
        // A copy of the keys, because removeValue() changes the set being walked. The lock keeps
        // other threads from altering it in between.
        const auto keys = options->getAllProperties().getAllKeys();

        for (auto& key : keys)
            if (key.startsWith (prefix))
                options->removeValue (key);
    }

    saveSettingsIfNeeded();
}

bool askWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message)
{
    if (isDontShowFlagSet (OptionKeys::DontShowWarningAgain_, key))
        return true;

    return runWithCheckbox (MultiFieldQueryDialog::questionIcon, key, title, message);
}

void warnWithDontShowAgain (const juce::String& key, const juce::String& title, const juce::String& message)
{
    if (isDontShowFlagSet (OptionKeys::DontShowWarningAgain_, key))
        return;

    runWithCheckbox (MultiFieldQueryDialog::warningIcon, key, title, message);
}
