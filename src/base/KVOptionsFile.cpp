/*
 * Checks an options file before JUCE parses it, then replaces the saving of juce::PropertiesFile
 * with a write through SafeFileWriter. The gate is the first base class, so its constructor
 * finishes before the PropertiesFile base reads the same path. Explicit saves, the timer and the
 * destructor all meet in saveIfNeeded, which calls save only when changes are pending. The
 * property set's lock guards the values, the changed mark and the record of the last failure.
 */
#include "base/KVOptionsFile.h"

#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

namespace
{
    // Adds to the whole name, so "Korvane.settings" becomes "Korvane.settings.corrupt". When that
    // exists, a numbered sibling is taken and the earlier copy is kept.
    juce::File corruptCopyName (const juce::File& f)
    {
        auto copy = f.withFileExtension (f.getFileExtension() + ".corrupt");
        return copy.exists() ? copy.getNonexistentSibling (false) : copy;
    }
}

KVOptionsFileGate::KVOptionsFileGate (const juce::File& f)
{
    if (! f.exists() || f.isDirectory())
        return;

    juce::MemoryBlock bytes;

    // A refused file falls through this empty branch to the move below, with the reason filled in
    // by the reader; only a file that passes both checks returns early.
    if (! readRegularFile (f, maxOptionsFileBytes, bytes, &setAsideReason))
    {
        // Nothing that is not a plain file of sensible size is read as options.
    }
    else if (! xmlNestingWithin (static_cast<const char*> (bytes.getData()), bytes.getSize()))
    {
        setAsideReason = "it nests deeper than " + juce::String (XmlReadLimits::maxDepth) + " levels";
    }
    else
    {
        return;
    }

    const auto copy = corruptCopyName (f);

    if (f.moveFileTo (copy))
        setAsideCopy = copy;
    else
        setAsideReason << " (and it could not be moved aside)";
}

KVOptionsFile::KVOptionsFile (const juce::File& f, const Options& o)
    : KVOptionsFileGate (f),
      juce::PropertiesFile (f, o),
      neverSave (o.doNotSave)
{
    // createDocument builds XML whatever the options say, so another storage format would not be
    // honoured.
    jassert (o.storageFormat == storeAsXML);

    // Two cases: the gate refused the file before it was parsed, or, in the second branch, JUCE
    // read it and found no valid document. The second copies the file instead of moving it, so the
    // original stays until a save replaces it.
    if (setAsideCopy != juce::File() || setAsideReason.isNotEmpty())
    {
        corruptCopy = setAsideCopy;
        juce::Logger::writeToLog ("The options file " + f.getFullPathName() + " was not read: " + setAsideReason.trim()
                                  + "; starting with default options."
                                  + (corruptCopy != juce::File() ? " The unreadable file was kept as " + corruptCopy.getFullPathName() + "."
                                                                 : juce::String()));
    }
    else if (! isValidFile() && f.existsAsFile())
    {
        const auto copy = corruptCopyName (f);

        if (f.copyFileTo (copy))
            corruptCopy = copy;

        juce::Logger::writeToLog ("The options file " + f.getFullPathName()
                                  + " could not be read; starting with default options."
                                  + (corruptCopy != juce::File() ? " The unreadable file was kept as " + corruptCopy.getFullPathName() + "."
                                                                 : juce::String()));
    }
}

KVOptionsFile::~KVOptionsFile()
{
    // Saving has to happen here, while this class still exists; the base destructor can reach only
    // its own save.
    saveIfNeeded();
    // Nothing is left for the base class to write with its own save.
    setNeedsToBeSaved (false);
}

bool KVOptionsFile::saveIfNeeded()
{
    // The lock is re-entrant, so save() can take it again. Holding it from the check to the end of
    // the write keeps other threads from changing values in between.
    const juce::ScopedLock sl (getLock());
    return (! needsToBeSaved()) || save();
}

std::unique_ptr<juce::XmlElement> KVOptionsFile::createDocument() const
{
    auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");

    const juce::ScopedLock sl (getLock());
    auto& props = const_cast<KVOptionsFile*> (this)->getAllProperties();

    for (int i = 0; i < props.size(); ++i)
    {
        // A text that starts with "<" but does not parse as XML is kept as a plain "val"
        // attribute, so no value is dropped.
        auto* e = doc->createNewChildElement ("VALUE");
        e->setAttribute ("name", props.getAllKeys()[i]);

        // A value that is itself an XML document is stored as a child element.
        if (auto child = props.getAllValues()[i].trimStart().startsWithChar ('<') ? parseXmlText (props.getAllValues()[i]) : nullptr)
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", props.getAllValues()[i]);
    }

    return doc;
}

bool KVOptionsFile::save()
{
    const juce::ScopedLock sl (getLock());

    // With doNotSave set, nothing is written and the changed mark stays, so saveIfNeeded also
    // returns false while changes are pending.
    if (neverSave)
        return false;

    const auto& target = getFile();
    juce::Result result = juce::Result::ok();

    if (target.getFullPathName().isEmpty())
        result = juce::Result::fail ("The options file has no path");
    else if (auto dirResult = target.getParentDirectory().createDirectory(); dirResult.failed())
        result = juce::Result::fail ("Could not create the folder " + target.getParentDirectory().getFullPathName()
                                     + ": " + dirResult.getErrorMessage());
    else
        result = SafeFileWriter::write (target, createDocument()->toString());

    if (result.failed())
    {
        // Report once per run of failures, not on every retry of the save timer.
        if (! lastSaveFailed || lastSaveError != result.getErrorMessage())
            juce::Logger::writeToLog ("Options were not saved. " + result.getErrorMessage());

        lastSaveFailed = true;
        lastSaveError = result.getErrorMessage();
        setNeedsToBeSaved (true);
        return false;
    }

    if (lastSaveFailed)
        juce::Logger::writeToLog ("Options saved to " + target.getFullPathName() + " again.");

    lastSaveFailed = false;
    lastSaveError = {};
    setNeedsToBeSaved (false);
    return true;
}

juce::String KVOptionsFile::getLastSaveError() const
{
    const juce::ScopedLock sl (getLock());
    return lastSaveError;
}

// The base callback would call the base class's non-virtual saveIfNeeded; this override leads the
// automatic save to the one above. A tick without changes does nothing, and one after a failed
// save tries again.
void KVOptionsFile::timerCallback()
{
    saveIfNeeded();
}

bool saveOptionsFile (juce::PropertiesFile& file)
{
    if (auto* options = dynamic_cast<KVOptionsFile*> (&file))
        return options->saveIfNeeded();

    return file.saveIfNeeded();
}
